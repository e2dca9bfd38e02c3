# Installs the built program into prefixes of its own under WORK and checks
# what a user finds there: the program folder, the links in bin, the menu
# entry and the icons; then that installing again repairs the program's
# files but keeps the user's names.mdb.
#
#   cmake -DBUILD=<build dir> -DWORK=<scratch dir> -DWITH_CLI=<0|1> -P install_layout.cmake

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/checks.cmake")
checks_in_own_cmake("The install layout" KEEP VARS BUILD WORK WITH_CLI)

# Runs cmake --install, with the environment given after the output's variable.
function(install_into prefix out_var)
    run(out ${CMAKE_COMMAND} -E env ${ARGN} ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}")
    set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

set(programs quillane)
if(WITH_CLI)
    list(APPEND programs quillane-cli)
endif()
set(bin "${BUILD}/bin")
file(GLOB pictures RELATIVE "${bin}" "${bin}/Splash/*")
if(NOT pictures)
    fail("${bin}/Splash holds no picture; was the program built?")
endif()

function(expect_program_folder root)
    foreach(program IN LISTS programs)
        expect(exe "${root}/lib/quillane/${program}")
        expect(link "${root}/bin/${program}" "${root}/lib/quillane/${program}")
    endforeach()
    foreach(file HAND-M.CUR x/o.cjs ${pictures})
        expect(same "${root}/lib/quillane/${file}" "${bin}/${file}")
    endforeach()
endfunction()

# --- A first install into an empty prefix --------------------------------
set(prefix "${WORK}/prefix")
set(folder "${prefix}/lib/quillane")
set(entry "${prefix}/share/applications/quillane.desktop")
install_into("${prefix}" out)
expect_program_folder("${prefix}")
expect(same "${folder}/names.mdb" "${bin}/names.mdb")
expect(line "${entry}" "Exec=${prefix}/bin/quillane")
expect(line "${entry}" "Icon=quillane")
find_program(validate desktop-file-validate)
if(validate)
    run(said "${validate}" "${entry}")
    if(said MATCHES "error:|warning:")
        fail("desktop-file-validate objects to the menu entry:\n${said}")
    endif()
endif()

# Every drawn icon lands in the folder of its size.
file(GLOB icons "${BUILD}/src/artwork/quillane-*.png")
expect(matches "${icons}" ".")
foreach(icon IN LISTS icons)
    string(REGEX REPLACE ".*quillane-([0-9]+)\\.png$" "\\1" size "${icon}")
    expect(same "${prefix}/share/icons/hicolor/${size}x${size}/apps/quillane.png" "${icon}")
endforeach()

# The manual pages, completion and metadata, where man, bash and software
# centres look below a prefix.
expect(file "${prefix}/share/metainfo/org.quillane.Quillane.metainfo.xml"
       "${prefix}/share/doc/quillane/copyright")
if(WITH_CLI)
    expect(file "${prefix}/share/man/man1/quillane.1.gz" "${prefix}/share/man/man1/quillane-cli.1.gz"
           "${prefix}/share/bash-completion/completions/quillane-cli")
endif()

# --- Installing again over a changed install ------------------------------
# The user's list has grown; the program's own files were damaged or are
# from an older install. Installing again mends the files and keeps the list.
file(WRITE "${folder}/names.mdb" "the user's own names")
file(WRITE "${folder}/quillane" "older")
file(REMOVE "${prefix}/bin/quillane")
file(CREATE_LINK "/nonexistent" "${prefix}/bin/quillane" SYMBOLIC)
file(WRITE "${entry}" "[Desktop Entry]\n")

install_into("${prefix}" out)
expect(matches "${out}" "Keeping: [^\n]*names\\.mdb")
file(READ "${folder}/names.mdb" kept)
expect(matches "${kept}" "^the user's own names$")
expect_program_folder("${prefix}")
file(SIZE "${folder}/quillane" size)
if(size LESS 1000)
    fail("Installing again left the older executable in place")
endif()
expect(line "${entry}" "Exec=${prefix}/bin/quillane")

# --- A staged install, as for a package ------------------------------------
# Files go below DESTDIR; the menu entry names where they will finally be.
set(stage "${WORK}/stage")
install_into("/opt/quillane" out "DESTDIR=${stage}")
expect_program_folder("${stage}/opt/quillane")
expect(line "${stage}/opt/quillane/share/applications/quillane.desktop"
       "Exec=/opt/quillane/bin/quillane")

message(STATUS "The install layout is as expected in ${WORK}")
