#!/usr/bin/env bash
# Whether drives filled together in one run of varnell-cli slow each other down.
#
#   bench/fill-independence.sh VARNELL_CLI [ROUNDS] [SIZE_MIB] [RATE_MB_S]
#
# Needs root and the blkio controller of cgroup v1 (/sys/fs/cgroup/blkio). Two ext4 images of
# SIZE_MIB (default 1536) in /dev/shm, so that the memory behind them is never the limit, are
# attached as loop devices and mounted; a blkio cgroup of its own caps writes to each loop
# device at RATE_MB_S (default 150, in 10^6 bytes a second) through
# blkio.throttle.write_bps_device with the device's major:minor. varnell-cli runs inside that
# cgroup (the shell that starts it writes its pid to cgroup.procs first; the program and its
# threads inherit it).
#
# The fills are unbuffered (varnell-cli's default, O_DIRECT): the writing thread itself
# submits each write to the loop device, so the cap applies to every write as it is timed.
# Through the cache (--cache) the writes land in memory and the cap shows only at each file's
# flush, which the worker's own thread submits; pages that the kernel's flusher threads write
# back first (once the dirty pages pass the background limit) are not charged to the cgroup in
# cgroup v1 and escape the cap. (A 1 GiB fill through the cache here, below that limit, gave
# 147 MiB/s against 146.5 unbuffered: the flush carried the cap.)
#
# Each round fills drive 1 alone, drive 2 alone, then both in one run (varnell-cli d1 d2),
# each down to 64 MiB free, and takes each drive's throughput from the result (--json): the
# pass's throughput_mib_s, the bytes written over the time the writes and closes took. It
# prints every run, then per drive the median alone and together and the ratio together /
# alone (1.00: no slowdown), and the peak resident memory (/usr/bin/time -v) of the one-folder
# and the two-folder runs.
set -euo pipefail

Cli=${1:?usage: $0 VARNELL_CLI [ROUNDS] [SIZE_MIB] [RATE_MB_S]}
Rounds=${2:-3}
SizeMiB=${3:-1536}
RateMBs=${4:-150}
Cli=$(realpath "$Cli")
[[ -x $Cli ]] || { echo "not a program: $Cli" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "needs root (loop devices, mounts, cgroups)" >&2; exit 2; }
BlkioRoot=/sys/fs/cgroup/blkio
[[ -w $BlkioRoot/cgroup.procs ]] ||
  { echo "no cgroup v1 blkio controller at $BlkioRoot" >&2; exit 2; }
[[ -x /usr/bin/time ]] || apt-get install -y time >/dev/null

Work=$(mktemp -d /dev/shm/varnell-independence.XXXXXX)
Group=$BlkioRoot/varnell-independence-$$
Devices=()
Mounts=()

Cleanup() {
  set +e
  for Mount in "${Mounts[@]}"; do
    mountpoint -q "$Mount" && umount "$Mount"
  done
  for Device in "${Devices[@]}"; do
    losetup -d "$Device"  # only the devices this script attached
  done
  [[ -d $Group ]] && rmdir "$Group"
  rm -rf "$Work"
}
trap Cleanup EXIT

mkdir "$Group"
for Drive in 1 2; do
  Image=$Work/drive$Drive.ext4
  truncate -s "${SizeMiB}M" "$Image"
  mkfs.ext4 -q -F "$Image"
  Device=$(losetup --find --show "$Image")
  Devices+=("$Device")
  Mount=$Work/d$Drive
  mkdir "$Mount"
  mount "$Device" "$Mount"
  Mounts+=("$Mount")
  rmdir "$Mount/lost+found"
  MajorMinor=$(cat "/sys/class/block/$(basename "$Device")/dev")
  echo "$MajorMinor $((RateMBs * 1000000))" >"$Group/blkio.throttle.write_bps_device"
done
echo "drives: ${Devices[*]} (${SizeMiB} MiB each), writes capped at $RateMBs MB/s each"

# Runs varnell-cli inside the cgroup under /usr/bin/time -v; its arguments follow. Prints the
# peak resident memory in KiB.
InGroup() {
  local Time=$Work/time.txt
  bash -c 'echo $$ >"$1/cgroup.procs"; shift; exec "$@"' _ "$Group" \
    /usr/bin/time -v -o "$Time" "$Cli" --quiet --leave 64MiB "$@" >"$Work/output.txt" 2>&1 ||
    { cat "$Work/output.txt" >&2; echo "varnell-cli failed" >&2; exit 1; }
  sed -n 's/^\tMaximum resident set size (kbytes): //p' "$Time"
}

Throughput() {
  jq -r '.passes[0].throughput_mib_s' "$1"
}

Median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A Alone Together
RssOne=()
RssTwo=()
for ((Round = 1; Round <= Rounds; Round++)); do
  for Drive in 1 2; do
    RssOne+=("$(InGroup --json "$Work/alone.json" "$Work/d$Drive")")
    Alone[$Drive]+="$(Throughput "$Work/alone.json") "
  done
  RssTwo+=("$(InGroup --json "$Work/together-{label}.json" --label d1 --label d2 \
    "$Work/d1" "$Work/d2")")
  for Drive in 1 2; do
    Together[$Drive]+="$(Throughput "$Work/together-d$Drive.json") "
  done
  Last() { echo "$1" | awk '{ printf "%.1f", $NF }'; }
  echo "round $Round: alone d1 $(Last "${Alone[1]}") d2 $(Last "${Alone[2]}") MiB/s;" \
    "together d1 $(Last "${Together[1]}") d2 $(Last "${Together[2]}") MiB/s"
done

echo
printf '%-6s %14s %17s %7s\n' drive "alone MiB/s" "together MiB/s" ratio
for Drive in 1 2; do
  A=$(printf '%s\n' ${Alone[$Drive]} | Median)
  T=$(printf '%s\n' ${Together[$Drive]} | Median)
  printf '%-6s %14.1f %17.1f %7.3f\n' "d$Drive" "$A" "$T" "$(echo "$T / $A" | bc -l)"
done
echo "cap: $RateMBs MB/s = $(echo "$RateMBs * 1000000 / 1048576" | bc -l | xargs printf '%.1f') MiB/s"
echo "peak RSS: one folder $(printf '%s\n' "${RssOne[@]}" | Median) KiB," \
  "two folders $(printf '%s\n' "${RssTwo[@]}" | Median) KiB (medians)"
