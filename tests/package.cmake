# Makes the Debian package from the built program and checks what a user of
# it gets: the files and control fields, the checkers' verdicts, the manual
# and completion against the help, and the names list of each user's own
# where the program folder belongs to root. The unpacked programs run as an
# unprivileged user (nobody, when the tests run as root) with data and
# settings folders of the test's own.
#
#   cmake -DBUILD=<build dir> -DSOURCE=<source dir> -P package.cmake

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/checks.cmake")
foreach(tool dpkg-deb dpkg-shlibdeps cpack)
    find_program(have_${tool} ${tool})
    if(NOT have_${tool})
        message(STATUS "Skipped: ${tool} is not installed (scripts/setup.sh package installs it)")
        return()
    endif()
endforeach()
# Below /tmp, where another account can reach it; named for the build.
string(MD5 tag "${BUILD}")
string(SUBSTRING "${tag}" 0 10 tag)
set(WORK "/tmp/quillane-package-test-${tag}")
checks_in_own_cmake("The package" VARS BUILD SOURCE)

run(out ${have_cpack} -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${WORK}/out")
file(GLOB deb "${WORK}/out/quillane_*.deb")
expect(matches "${deb}" "^${WORK}/out/quillane_[0-9.]+_amd64\\.deb$")
run(control dpkg-deb -f "${deb}")
set(root "${WORK}/root")
run(out dpkg-deb -x "${deb}" "${root}")
set(folder "${root}/usr/lib/quillane")
set(cli "${root}/usr/bin/quillane-cli")
set(shipped "${BUILD}/data/names-shipped.mdb") # never the names a developer added
file(READ "${root}/usr/share/metainfo/org.quillane.Quillane.metainfo.xml" metainfo)
file(GLOB pictures "${folder}/Splash/*")

# --- What the package holds ------------------------------------------------
foreach(field "Package: quillane" "Architecture: amd64" "Section: utils" "Maintainer: [^\n]+@"
        "Homepage: https://" "Description: [^\n]+\n [^\n]+" xdg-utils libqt6widgets6
        libsqlite3-0 libxlsxwriter)
    if(NOT field MATCHES ":")
        set(field "Depends: [^\n]*${field}")
    endif()
    expect(matches "${control}" "${field}")
endforeach()
expect(matches "${pictures}" ".") # a splash picture
expect(file ${folder}/quillane ${folder}/quillane-cli ${folder}/HAND-M.CUR ${folder}/x/o.cjs
       ${root}/usr/share/icons/hicolor/48x48/apps/quillane.png
       ${root}/usr/share/icons/hicolor/256x256/apps/quillane.png
       ${root}/usr/share/man/man1/quillane.1.gz ${root}/usr/share/man/man1/quillane-cli.1.gz
       ${root}/usr/share/doc/quillane/copyright ${root}/usr/share/doc/quillane/changelog.gz)
expect(link "${root}/usr/bin/quillane" "${folder}/quillane")
expect(link "${cli}" "${folder}/quillane-cli")
expect(line "${root}/usr/share/applications/quillane.desktop" "Exec=/usr/bin/quillane")
expect(same "${folder}/names.mdb" "${shipped}")
# Every picture of the README is a screenshot of the metadata.
file(GLOB readme_pictures RELATIVE "${SOURCE}/docs/pictures" "${SOURCE}/docs/pictures/*.png")
foreach(picture IN LISTS readme_pictures)
    expect(matches "${metainfo}" "<image>https://[^<]*/${picture}</image>")
endforeach()

# --- What the checkers say (those installed) -------------------------------
foreach(checker "desktop-file-validate|usr/share/applications/quillane.desktop"
        "appstreamcli validate --no-net|usr/share/metainfo/org.quillane.Quillane.metainfo.xml"
        "lintian --fail-on error,warning|${deb}")
    string(REGEX MATCHALL "[^| ]+" words "${checker}")
    list(POP_FRONT words tool)
    list(POP_BACK words file)
    find_program(found_${tool} ${tool})
    if(found_${tool})
        string(REGEX REPLACE "^usr/" "${root}/usr/" file "${file}")
        run(said ${found_${tool}} ${words} "${file}")
        if(said MATCHES "error:|warning:")
            fail("${checker}: ${said}")
        endif()
    endif()
endforeach()

# --- The manual and the completion say what the help says ------------------
run(manual gzip -dc "${root}/usr/share/man/man1/quillane-cli.1.gz")
string(REPLACE "\\-" "-" manual "${manual}")
file(READ "${root}/usr/share/bash-completion/completions/quillane-cli" completion)
foreach(command "" generate names add delete clear import)
    run(help "${cli}" ${command} --help)
    string(REGEX MATCHALL "[^\n]+" lines "${help}")
    foreach(line IN LISTS lines)
        string(FIND "${manual}" "${line}" at)
        if(at EQUAL -1)
            fail("The manual page lacks the help's line '${line}'")
        endif()
    endforeach()
    string(REGEX MATCHALL "--[a-z]+(-[a-z]+)*" options "${help}")
    foreach(option IN LISTS options)
        expect(matches "${completion}" " ${option}[ \"]")
    endforeach()
endforeach()
# What the shell offers after each command line (no semicolons: CMake would
# take them for list separators).
if(EXISTS /usr/share/bash-completion/bash_completion)
    run(offered bash -c [=[
        source /usr/share/bash-completion/bash_completion
        source "$1"
        for line in "g" "--database x.mdb a" "generate --format " "add " "names first --gender f"
        do
            COMP_LINE="quillane-cli $line"
            COMP_POINT=${#COMP_LINE}
            read -ra COMP_WORDS <<<"$COMP_LINE"
            [[ $line == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMPREPLY=()
            _quillane_cli
            echo "${COMPREPLY[*]}"
        done]=] bash "${root}/usr/share/bash-completion/completions/quillane-cli")
    expect(matches "${offered}" "^generate\nadd\ntext lines csv tsv jsonl sql xlsx2 xlsx1\nfirst last\nfemale\n$")
endif()

# --- A names list of each user's own --------------------------------------
# Root writes through any mode, so the programs run as nobody when the
# tests run as root. Three names databases besides the shipped one: mine for
# --database, a copy of the program folder the user may write, and a data
# folder that cannot be made.
set(user "${WORK}/user")
set(mine "${user}/mine.mdb")
set(own "${user}/own")
file(MAKE_DIRECTORY "${user}")
file(COPY_FILE "${folder}/names.mdb" "${mine}")
run(out cp -a "${folder}" "${own}")
file(WRITE "${user}/blocked" "in the way")
# About one start of the window in a hundred opens the product's web page;
# the desktop's opener is the user's, not the test's, so a quiet one stands in.
file(WRITE "${user}/bin/xdg-open" "#!/bin/sh\nexit 0\n")
run(out chmod 755 "${user}/bin" "${user}/bin/xdg-open")
run(out chmod -R u+w "${mine}" "${own}")
run(out chmod 755 "${WORK}")
execute_process(COMMAND chmod -R a-w "${folder}")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
    set(as_user setpriv --reuid=nobody --regid=nogroup --clear-groups)
    run(out chown -R nobody:nogroup "${user}")
endif()

# Steps in order. A run: "user DATA STATUS REGEX COMMAND...": run as the user
# with the data folder ${user}/DATA (settings and the rest beside it), it
# ends with STATUS and all it prints matches REGEX. Any other row is a check
# of expect().
set(copy "${user}/data/quillane/names.mdb")
set(window "${root}/usr/bin/quillane")
set(none "^$")
set(any "^")
function(step kind)
    if(NOT "${kind}" STREQUAL "user")
        expect(${kind} ${ARGN})
    else()
        set(args ${ARGN})
        list(POP_FRONT args data status regex)
        execute_process(
            COMMAND ${as_user} env HOME=${user}/home XDG_DATA_HOME=${user}/${data}
                    XDG_CONFIG_HOME=${user}/config XDG_CACHE_HOME=${user}/cache
                    XDG_RUNTIME_DIR=${user}/runtime QT_QPA_PLATFORM=offscreen
                    PATH=${user}/bin:$ENV{PATH} ${args}
            RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(NOT got STREQUAL status OR NOT out MATCHES "${regex}")
            fail("${args}: status ${got} (${status} wanted), output to match '${regex}':\n${out}")
        endif()
    endif()
endfunction()
foreach(row
        # The program folder as installed: the first add makes the user's copy.
        "user|data|0|names database: ${copy}|${cli}|--version"
        "absent|${copy}"
        "user|data|0|${any}|${cli}|add|first|Tamsin|--list|user"
        "user|data|0|^Tamsin\n$|${cli}|names|first|--list|user"
        "same|${folder}/names.mdb|${shipped}"
        "user|data|0|names database: ${copy} \\(your own copy of /|${cli}|--version"
        # A copy that cannot be made is one line naming it, and changes nothing.
        "user|blocked/data|1|^quillane-cli: [^\n]*${user}/blocked/data/quillane/names.mdb[^\n]*\n$|${cli}|add|first|Quillon|--list|user"
        "same|${folder}/names.mdb|${shipped}"
        # The window, started for the first time: still up when the test ends
        # it, silent, and it made the user's copy of the shipped lists.
        "user|window|124|${none}|timeout|8|${window}"
        "same|${user}/window/quillane/names.mdb|${shipped}"
        "same|${folder}/names.mdb|${shipped}"
        # --database wins, before the command or after it, for both programs.
        "user|chosen|0|${any}|${cli}|--database|${mine}|add|last|Quillfeather|--list|user"
        "user|chosen|0|${any}|${cli}|add|last|Inkwell|--list|user|--database=${mine}"
        "user|chosen|0|^Inkwell\nQuillfeather\n$|${cli}|names|last|--list|user|--database|${mine}"
        "user|chosen|0|names database: ${mine}\n|${window}|--database|${mine}|--version"
        "user|chosen|124|${none}|timeout|6|${window}|--database=${mine}"
        "absent|${user}/chosen"
        # A program folder the user may write keeps its own names.mdb.
        "user|owned|0|${any}|${own}/quillane-cli|add|first|Quillon|--list|user"
        "absent|${user}/owned"
        "user|owned|0|${none}|${own}/quillane-cli|--database|${folder}/names.mdb|names|first|--list|user"
        "differs|${own}/names.mdb|${shipped}")
    string(REPLACE "|" ";" row "${row}")
    step(${row})
endforeach()
message(STATUS "The package is as expected")
