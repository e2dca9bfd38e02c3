#!/usr/bin/env bash
# The README's recipes for making a run in parts, taken from the README and
# run as written on the real tools: `xargs -P` on this machine, or `sbatch`
# on a one-node Slurm cluster of the test's own. Only the count is made
# smaller. The parts, concatenated, must be byte for byte the whole run: as
# written (CSV, --unique), in plain CSV and in SQL; and a part that fails
# must fail the recipe, with its message where the README says it is.
#
#   recipes.sh xargs|slurm README QUILLANE_CLI SHIPPED_DATABASE
#
# slurm needs root and Debian's slurm-wlm and munge; without them it says
# why and exits 77 (skipped). Its munged, slurmctld and slurmd run with a
# config, key, sockets, ports and state of their own in a scratch folder
# (never /etc/slurm or /etc/munge) and are stopped on every exit; in a PID
# namespace of their own where the system allows one, so that nothing they
# started outlives the test even when it is killed.
set -euo pipefail
mode=$1 readme=$2 cli=$3 database=$4
count=100000 # the README's runs are of 100000000

skip() { echo "Skipped: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

case "$mode" in
    xargs) word='xargs -P' ;;
    slurm) word='sbatch'
        [ "$(id -u)" -eq 0 ] || skip "a Slurm cluster of the test's own needs root (munged, slurmctld, slurmd)"
        for tool in munged mungekey slurmctld slurmd sbatch sinfo scancel python3; do
            command -v "$tool" > /dev/null \
                || skip "$tool is missing (scripts/setup.sh installs slurm-wlm and munge)"
        done
        if [ -z "${QUILLANE_RECIPES_NAMESPACE:-}" ] && unshare --pid --fork --mount-proc true 2> /dev/null; then
            QUILLANE_RECIPES_NAMESPACE=1 exec unshare --pid --fork --kill-child --mount-proc "$BASH" "$0" "$@"
        fi ;;
    *) fail "unknown mode $mode" ;;
esac

# The README's indented block that holds $word, without its indent.
block=$(awk -v word="$word" '
    /^    / { block = block substr($0, 5) "\n"; next }
    index(block, word) { found = 1; exit }
    { block = "" }
    END { if (found || index(block, word)) printf "%s", block }' "$readme")
[ -n "$block" ] || fail "no recipe with '$word' in $readme"

daemons=()
scratch=$(mktemp -d)
stop() {
    set +e
    [ ${#daemons[@]} -eq 0 ] || timeout 10 scancel --user=root 2> /dev/null
    # slurmd, slurmctld, then munged, which they need to say goodbye.
    for pid in $(printf '%s\n' "${daemons[@]}" | tac); do
        kill "$pid" 2> /dev/null
        for _ in $(seq 100); do
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2> /dev/null
    done
    rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 143' INT TERM HUP

# The real quillane-cli over a copy of the shipped lists: a program folder
# of the test's own, as an install has.
mkdir "$scratch/bin"
cp "$cli" "$scratch/bin/quillane-cli"
cp "$database" "$scratch/bin/names.mdb"
export PATH="$scratch/bin:$PATH" HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"

if [ "$mode" = slurm ]; then
    # munged wants its socket's folder searchable by everyone.
    chmod 755 "$scratch"
    mkdir "$scratch/state" "$scratch/spool"
    mungekey --create --keyfile="$scratch/munge.key"
    munged --foreground --socket="$scratch/munge.sock" --key-file="$scratch/munge.key" \
        --log-file="$scratch/munged.log" --pid-file="$scratch/munged.pid" \
        --seed-file="$scratch/munged.seed" > "$scratch/munged.out" 2>&1 &
    daemons+=($!)
    read -r ctld_port slurmd_port < <(python3 -c 'import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
    export SLURM_CONF="$scratch/slurm.conf"
    cat > "$SLURM_CONF" << EOF
ClusterName=quillane
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
AuthType=auth/munge
AuthInfo=socket=$scratch/munge.sock
CredType=cred/munge
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
ReturnToService=2
MailProg=/bin/true
NodeName=quillane1 NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=8 State=UNKNOWN
PartitionName=batch Nodes=quillane1 Default=YES MaxTime=INFINITE State=UP
EOF
    slurmctld -D -f "$SLURM_CONF" > "$scratch/slurmctld.out" 2>&1 &
    daemons+=($!)
    slurmd -D -f "$SLURM_CONF" -N quillane1 > "$scratch/slurmd.out" 2>&1 &
    daemons+=($!)
    for _ in $(seq 150); do
        [ "$(sinfo -h -o %t 2> /dev/null)" = idle ] && break
        sleep 0.2
    done
    if [ "$(sinfo -h -o %t 2> /dev/null)" != idle ]; then
        tail -n 20 "$scratch"/*.log "$scratch"/*.out >&2
        fail "the cluster's node did not come up within 30 s"
    fi
fi

# Starts the recipe changed by the sed script $2 in a folder $1 of its own,
# bounded in time, and then, if it succeeded, the recipe's own command run
# whole: the same options without --shard, into one file. The recipes run
# side by side, as sbatch --wait takes its time to see a job end.
start() {
    local script whole
    script=$(sed -e "s/-n 100000000 /-n $count /" -e "$2" <<< "$block")
    [ -z "$2" ] || [ "$script" != "$(sed -e "s/-n 100000000 /-n $count /" <<< "$block")" ] \
        || fail "'$2' no longer changes the README's recipe"
    whole=$(sed -e ':a' -e '/\\$/{N;s/\\\n//;ba' -e '}' <<< "$script" | grep -o 'quillane-cli generate .*' \
        | sed -E 's/ --shard +[^ ]+//; s/ -o +[^ ]+/ -o whole/' | tr -s ' ')
    mkdir "$scratch/$1"
    grep -o '> *[^ ]*' <<< "$script" | tail -n 1 | sed 's/> *//' > "$scratch/$1/made"
    echo "$whole" > "$scratch/$1/whole-command"
    (cd "$scratch/$1" && timeout 90 bash -e -c "$script" 2> stderr && eval "$whole"
     echo $? > status) &
    recipes+=($!)
}

recipes=()
start as-written ''
start csv 's/ --unique//'
start sql 's/ --unique//; s/--format csv/--format sql/; s/\.csv/.sql/g'
start failing 's/--seed 42/--seed x/'
wait "${recipes[@]}"

# The parts, concatenated, against the whole run.
for variant in as-written csv sql; do
    dir=$scratch/$variant
    [ "$(cat "$dir/status")" = 0 ] || { cat "$dir/stderr" "$dir"/slurm-*.out >&2 2> /dev/null; fail "$variant: the recipe failed"; }
    [ "$(wc -l < "$dir/whole")" -ge "$count" ] || fail "$variant: the whole run is short"
    cmp "$dir/$(cat "$dir/made")" "$dir/whole" || fail "$variant: the parts are not the whole run"
    echo "PASS: $variant ($mode): the parts are '$(cat "$dir/whole-command")'"
done
[ "$(cat "$scratch/failing/status")" != 0 ] || fail "failing: a part that fails left the recipe successful"
grep -qs -- '--seed takes a whole number' "$scratch/failing/stderr" "$scratch/failing"/slurm-*.out \
    || fail "failing: the part's message is lost"
echo "PASS: failing ($mode): a failed part fails the recipe and its message is kept"
