#!/usr/bin/env bash
# Runs docs/host.md's Slurm array job, as the page gives it, on a one-node
# Slurm cluster started here: munged with a key of its own, slurmctld and
# slurmd with a private configuration, state and spool folder, all as root
# (scripts/setup.sh installs them), each job's processes tracked in a
# cgroup as most clusters do. kelhost comes from scripts/install.sh
# in a temporary prefix, through its launcher, so the tasks share one Wine
# prefix as users' tasks on one node do. Four tasks split 40 pictures: every
# output is written exactly once, and each task's --json names its own
# quarter of them with status 0 and a summary. The daemons this script
# started are stopped by their process ids, whatever happens.
#   check-slurm.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "the cluster's daemons run as root here; run this as root"
for program in munged slurmctld slurmd sbatch squeue; do
  command -v "$program" >/dev/null || fail "$program is missing: scripts/setup.sh installs Slurm and munge"
done

# Two of these checks on one machine take turns: slurmd names each job's
# cgroups by the node and the job id (slurm_NODE/uid_0/job_1), which a
# second cluster here would give its own job too, and the end of one job
# would end the other's tasks with it.
exec 8>>/tmp/kelpo-check-slurm.lock
flock 8
# (The daemons and the install are started without it, so that none of
# them holds the lock past this script.)

work=$(mktemp -d)
daemons=()
stop_all() {
  # Each daemon this script started, by its pid, newest first, then the
  # Wine server of the launcher's prefix, which outlives the tasks.
  local i
  # The job's tasks first, which slurmd leaves running when it ends.
  if [ ${#daemons[@]} -eq 3 ] && kill -0 "${daemons[1]}" 2>/dev/null; then
    scancel --quiet --partition=check 2>/dev/null || true
    for _ in $(seq 50); do
      [ -z "$(squeue -h -p check 2>/dev/null)" ] && break
      sleep 0.2
    done
  fi
  for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
    kill "${daemons[i]}" 2>/dev/null || true
  done
  for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
    wait "${daemons[i]}" 2>/dev/null || true
  done
  # The cgroups slurmd made, when there were none before (empty by now).
  if [ -n "${cgroups_before+set}" ] && [ -z "$cgroups_before" ]; then
    find /sys/fs/cgroup/*/slurm_* -depth -type d -exec rmdir {} + 2>/dev/null || true
  fi
  if [ -d "$work/prefix/lib/kelpo/wineprefix" ]; then
    WINEPREFIX=$work/prefix/lib/kelpo/wineprefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$work/prefix/lib/kelpo/wineprefix wineserver -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_all EXIT
# A daemon's log, shown when it does not come up.
show_log() { echo "--- $1"; tail -n 20 "$1" 2>/dev/null || true; }

# The launcher in a prefix of its own, with its own Wine prefix: the one
# the tasks share.
unset WINEPREFIX
"$here/scripts/install.sh" "$work/prefix" >/dev/null 8>&-
export PATH=$work/prefix/bin:$PATH
# Without its Wine prefix, as after its removal: the four tasks start
# together and must make it once, as the install does, between them.
wine_prefix=$work/prefix/lib/kelpo/wineprefix
WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
WINEPREFIX=$wine_prefix wineserver -w 2>/dev/null || true
rm -rf "$wine_prefix"

# Two ports nobody listens on, so that this cluster meets no other.
read -r controller_port node_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))')

cluster=$work/cluster
mkdir -p "$cluster"/{munge,state,spool,log}
chmod 711 "$cluster/munge"
dd if=/dev/urandom of="$cluster/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$cluster/munge/munge.key"
munge_socket=$cluster/munge/munge.socket
munged --foreground --force --key-file="$cluster/munge/munge.key" --socket="$munge_socket" \
  --pid-file="$cluster/munge/munged.pid" --seed-file="$cluster/munge/munged.seed" \
  >"$cluster/log/munged.log" 2>&1 8>&- &
daemons+=($!)
for _ in $(seq 100); do [ -S "$munge_socket" ] && break; sleep 0.1; done
[ -S "$munge_socket" ] || { show_log "$cluster/log/munged.log"; fail "munged did not start"; }

node=$(hostname -s)
export SLURM_CONF=$cluster/slurm.conf
cat > "$SLURM_CONF" <<CONF
ClusterName=kelpo-check
SlurmctldHost=$node(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$controller_port
SlurmdPort=$node_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$munge_socket
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/log/slurmctld.log
SlurmdLogFile=$cluster/log/slurmd.log
ProctrackType=proctrack/cgroup
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
SlurmdTimeout=300
NodeName=$node NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN
PartitionName=check Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF

# Each job's processes in a cgroup of their own, ended with the job, as on
# most clusters: a Wine server that one task started goes with that task.
cat > "$cluster/cgroup.conf" <<CONF
CgroupPlugin=cgroup/v1
CgroupMountpoint=/sys/fs/cgroup
CgroupAutomount=no
CONF
cgroups_before=$(ls -d /sys/fs/cgroup/*/slurm_* 2>/dev/null || true)

slurmctld -D -i -f "$SLURM_CONF" >"$cluster/log/slurmctld.out" 2>&1 8>&- &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" >"$cluster/log/slurmd.out" 2>&1 8>&- &
daemons+=($!)
node_state=
for _ in $(seq 300); do
  node_state=$(sinfo -h -n "$node" -o %t 2>/dev/null || true)
  [[ $node_state == idle* ]] && break
  # A daemon that has ended will not bring the node up: say so at once.
  kill -0 "${daemons[1]}" 2>/dev/null && kill -0 "${daemons[2]}" 2>/dev/null || break
  sleep 0.2
done
if [[ $node_state != idle* ]]; then
  show_log "$cluster/log/slurmctld.log"; show_log "$cluster/log/slurmctld.out"
  show_log "$cluster/log/slurmd.log"; show_log "$cluster/log/slurmd.out"
  fail "the one-node Slurm cluster did not come up (node state '${node_state:-none}')"
fi

# 40 pictures, in two folders so that -r walks a tree.
mkdir -p "$work/data/in/a" "$work/data/in/b"
for i in $(seq -w 1 40); do
  folder=a; [ $((10#$i % 2)) -eq 0 ] && folder=b
  cp "$here/samples/sample24.bmp" "$work/data/in/$folder/p$i.bmp"
done

# The page's job script, word for word but for its folders and its four
# tasks where the page has eight.
recipe=$(python3 - "$here/docs/host.md" <<'PY'
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
blocks = re.findall(r"```sh\n(.*?)```", page, re.S)
scripts = [b for b in blocks if "#SBATCH --array=" in b]
if len(scripts) != 1:
    sys.exit("docs/host.md has %d Slurm job scripts, not one" % len(scripts))
print(scripts[0], end="")
PY
) || fail "no Slurm job script in docs/host.md"
job=${recipe//\/data\//$work\/data\/}
job=${job//--array=1-8/--array=1-4}
[[ $job == *"--array=1-4"* && $job == *"$work/data/in"* ]] || fail "the page's job script changed shape: $recipe"
printf '%s' "$job" > "$work/shard.sh"

cd "$work"
# Five minutes at most: a task that hangs is ended by Slurm and fails the job.
submitted=$(sbatch --parsable --wait --time=5 shard.sh 2>&1) || {
  show_log "$cluster/log/slurmctld.log"; show_log "$cluster/log/slurmd.log"
  for f in "$work"/shard-*.out; do show_log "$f"; done
  fail "the job array did not end well: $submitted"
}
job_id=${submitted%%;*}

# Every picture once, and nothing else.
outputs=$(cd "$work/data/out" && find . -type f | sort)
expected=$(cd "$work/data/in" && find . -type f | sort)
[ "$outputs" = "$expected" ] || fail "the outputs are not the inputs' tree: $(diff <(echo "$expected") <(echo "$outputs") | head)"

# Each task's --json: its own quarter (every fourth of the sorted files from
# its id), each done, then its summary; together each file exactly once.
python3 - "$work" "$job_id" <<'PY' || fail "the tasks' --json"
import json, os, sys
work, job = sys.argv[1], sys.argv[2]
inputs = sorted(os.path.relpath(os.path.join(d, f), work + "/data/in")
                for d, _, fs in os.walk(work + "/data/in") for f in fs)
seen = []
for task in range(1, 5):
    if not os.path.exists("%s/shard-%s_%d.err" % (work, job, task)):
        sys.exit("task %d's diagnostics are not apart from its --json" % task)
    lines = open("%s/shard-%s_%d.out" % (work, job, task), encoding="utf-8").read().splitlines()
    records = [json.loads(line) for line in lines]
    files, summary = records[:-1], records[-1].get("summary")
    names = [os.path.relpath(r["input"].replace("\\", "/"), work + "/data/in") for r in files]
    want = inputs[task - 1::4]
    if sorted(names) != want:
        sys.exit("task %d ran %s, not %s" % (task, sorted(names), want))
    bad = [r for r in files if r["status"] != 0 or r["statusName"] != "done" or not r["output"]]
    if bad:
        sys.exit("task %d: %s" % (task, bad))
    if not summary or summary["files"] != len(want) or summary["done"] != len(want) or summary["status"] != 0:
        sys.exit("task %d's summary: %s" % (task, records[-1]))
    seen += names
if sorted(seen) != inputs:
    sys.exit("the tasks together ran %d files for %d" % (len(seen), len(inputs)))
PY
# The prefix the tasks made between them has the install's settings: the
# null driver, and a crash that ends its run instead of a debugger's wait.
grep -q '"Graphics"="null"' "$wine_prefix/user.reg" || fail "the tasks' Wine prefix lacks the null graphics driver"
grep -q '"Auto"="1"' "$wine_prefix/system.reg" || fail "the tasks' Wine prefix would wait in the debugger on a crash"
echo "all checks passed: a 4-task Slurm array ran 40 pictures, each once"
