#!/usr/bin/env bash
# CPU time of autoscroll: Tavrine's song page against Debian's Chromium showing the same song
# as an HTML page, each alone under a private Xvfb screen of 1080×1920, one after the other.
#
#  1. autoscroll_probe (bench/ui) opens the real song page on the generated 300-line,
#     600-chord song in a 1080×1920 window on xcb, presses play, and after a warm-up marks a
#     window of --seconds; this script reads the process's utime+stime (/proc/<pid>/stat, with
#     its reaped children) at the start and the end of that window. The probe prints the
#     frame pacing of the window and writes the song as an HTML page (same place, fonts, sizes
#     and colours) that scrolls with requestAnimationFrame at the speed it measured.
#     It runs three times: as the program starts there (without a graphics device, as under
#     this Xvfb, the program picks Qt Quick's software renderer), on OpenGL all the same
#     (QSG_RHI_BACKEND=opengl: Mesa's llvmpipe rasterises on the CPU here), and on the software
#     renderer with the threaded render loop (QSG_RENDER_LOOP=threaded).
#  2. Chromium shows the first run's page in kiosk mode with a fresh profile; after a warm-up the same
#     figure is read over a window as long, summed over every process of Chromium's tree.
#
# No GPU flag is given to Chromium: it runs as it does under Xvfb (Debian's wrapper adds its
# default flags from /etc/chromium.d; the browser's full command line is kept in the output).
# Chromium runs in a network namespace of its own when unshare(1) allows (as root), so it
# reaches no network; its background traffic is switched off by flags as well.
#
# Not part of CTest. Installs the chromium package with apt-get when /usr/bin/chromium is
# missing.
#
# Usage: bench/ui/autoscroll_vs_chromium.sh [--probe PATH] [--seconds S] [--out DIR]
#   --probe    the probe program (default: build-rel/bench/ui/autoscroll_probe)
#   --seconds  the measured window (default 30)
#   --out      where the page, screenshots and logs go (default: a new folder under /tmp)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
probe="$root/build-rel/bench/ui/autoscroll_probe"
seconds=30
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --probe) probe="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "usage: $0 [--probe PATH] [--seconds S] [--out DIR]" >&2; exit 2 ;;
  esac
done
[ -x "$probe" ] || { echo "no probe at $probe (build the autoscroll_probe target)" >&2; exit 2; }
[ -n "$out" ] || out="$(mktemp -d /tmp/autoscroll-vs-chromium.XXXXXX)"
mkdir -p "$out"

if [ ! -x /usr/bin/chromium ]; then
  echo "installing chromium with apt-get"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y chromium
fi
command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }

ticks_per_second="$(getconf CLK_TCK)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# A display number nobody holds.
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1080x1920x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
for _ in $(seq 1 100); do [ -S "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done
[ -S "/tmp/.X11-unix/X${display}" ] || { echo "Xvfb :$display did not start" >&2; cat "$out/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

# The process ids of a tree: its root and every descendant, from the parent ids.
tree_pids() {
  ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END {
      n = 1; queue[1] = root; printf "%s", root
      for (i = 1; i <= n; i++)
        for (p in parent)
          if (parent[p] == queue[i]) { queue[++n] = p; printf " %s", p }
      print ""
    }'
}

# Clock ticks of user and system time of the processes given, with what each has reaped
# from its children (utime, stime, cutime, cstime: fields 14 to 17 of /proc/<pid>/stat).
ticks_of() {
  local total=0 stat rest
  for pid in "$@"; do
    stat="$(cat "/proc/$pid/stat" 2>/dev/null)" || continue
    rest="${stat##*) }"
    # shellcheck disable=SC2086
    set -- $rest
    total=$((total + ${12} + ${13} + ${14} + ${15}))
  done
  echo "$total"
}

now() { date +%s.%N; }
wait_for_line() { # file, line, seconds
  local limit=$(( $3 * 20 ))
  for _ in $(seq 1 "$limit"); do
    grep -qx "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
seconds_of() { awk -v t="$1" -v h="$ticks_per_second" 'BEGIN { printf "%.3f", t / h }'; }

# ---- Tavrine
# One run of the probe: its CPU ticks over its window go to tavrine_ticks, its wall seconds to
# tavrine_wall, the X server's ticks to tavrine_xvfb; the output is $out/<name>.txt/.err.
run_tavrine() { # name, then environment assignments
  local name="$1"; shift
  echo "Tavrine ($name): $probe on $DISPLAY${*:+ with $*}"
  env "$@" QT_QPA_PLATFORM=xcb QSG_INFO=1 QT_LOGGING_RULES="*.debug=false;qt.scenegraph.general=true;qt.rhi.general=true" \
    "$probe" --seconds "$seconds" --warmup 3 --linger 30 --html "$out/song-$name.html" \
    >"$out/$name.txt" 2>"$out/$name.err" &
  local pid=$!
  pids+=("$pid")
  wait_for_line "$out/$name.txt" window-start 120 || { echo "the probe did not start its window" >&2; cat "$out/$name.err" >&2; exit 1; }
  local t0 t1 x0 x1 c0 c1
  t0="$(now)"; c0="$(ticks_of "$pid")"; x0="$(ticks_of "$xvfb_pid")"
  sleep "$(awk -v s="$seconds" 'BEGIN { print s / 2 }')"
  import -window root "$out/$name.png" || true
  wait_for_line "$out/$name.txt" window-end $(( ${seconds%.*} + 60 )) || { echo "the probe did not end its window" >&2; exit 1; }
  t1="$(now)"; c1="$(ticks_of "$pid")"; x1="$(ticks_of "$xvfb_pid")"
  tavrine_wall="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"
  tavrine_ticks=$((c1 - c0))
  tavrine_xvfb=$((x1 - x0))
  wait_for_line "$out/$name.txt" "html=.*" 10 || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# As the program starts under Xvfb (the software renderer where no graphics device is
# there); then on OpenGL (QSG_RHI_BACKEND=opengl, Mesa's llvmpipe here), and on the software
# renderer with the threaded loop (QSG_RENDER_LOOP=threaded). The program honours these
# variables as the probe does.
run_tavrine tavrine
sw_ticks=$tavrine_ticks; sw_wall=$tavrine_wall; sw_xvfb=$tavrine_xvfb
run_tavrine tavrine-opengl QSG_RHI_BACKEND=opengl
gl_ticks=$tavrine_ticks; gl_wall=$tavrine_wall; gl_xvfb=$tavrine_xvfb
run_tavrine tavrine-software-threaded QT_QUICK_BACKEND=software QSG_RENDER_LOOP=threaded
st_ticks=$tavrine_ticks; st_wall=$tavrine_wall; st_xvfb=$tavrine_xvfb
cp "$out/song-tavrine.html" "$out/song.html"
speed="$(sed -n "s/^speed_px_per_s=\([0-9.]*\).*/\1/p" "$out/tavrine.txt")"
describe() { # name: graphics API, GL renderer and render loop as the probe and Qt reported them
  local api renderer loop
  api="$(grep -o 'graphics_api=[a-z]*' "$out/$1.txt" | cut -d= -f2 || true)"
  renderer="$(grep -m1 -o 'RENDERER: [^(]*' "$out/$1.err" | sed 's/ *$//' || true)"
  loop="$(grep -m1 -o '[a-z]* render loop' "$out/$1.err" || true)"
  echo "${api}${renderer:+, $renderer}${loop:+, $loop}"
}

# ---- Chromium
chromium_flags=(
  --user-data-dir="$out/chromium-profile"
  "--window-size=1080,1920" "--window-position=0,0"
  --no-first-run --no-default-browser-check --kiosk
  --disable-background-networking --disable-component-update --disable-sync
  --password-store=basic --noerrdialogs
)
[ "$(id -u)" -ne 0 ] || chromium_flags+=(--no-sandbox)   # Chromium refuses to run as root without it
launcher=()
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then launcher=(unshare --net); fi
echo "Chromium: ${launcher[*]} /usr/bin/chromium ${chromium_flags[*]} file://$out/song.html"
"${launcher[@]}" /usr/bin/chromium "${chromium_flags[@]}" "file://$out/song.html" \
  >"$out/chromium.log" 2>&1 &
chromium_pid=$!
pids+=("$chromium_pid")
# Start-up, the page's load and the first frames are not in the window.
sleep 10
kill -0 "$chromium_pid" 2>/dev/null || { echo "Chromium ended early" >&2; tail -20 "$out/chromium.log" >&2; exit 1; }
tr '\0' ' ' <"/proc/$chromium_pid/cmdline" >"$out/chromium-cmdline.txt"
# The page's frame count, from its title (the window's name).
page_frames() { xwininfo -root -tree 2>/dev/null | grep -o 'autoscroll frames=[0-9]* late=[0-9]*' | head -1; }
start_tree="$(tree_pids "$chromium_pid")"
f_start="$(page_frames)"
c_start="$(now)"
# shellcheck disable=SC2086
chromium_start="$(ticks_of $start_tree)"; xvfb_start="$(ticks_of "$xvfb_pid")"
sleep "$(awk -v s="$seconds" 'BEGIN { print s / 2 }')"
import -window root "$out/chromium.png" || true
sleep "$(awk -v s="$seconds" 'BEGIN { print s / 2 }')"
end_tree="$(tree_pids "$chromium_pid")"
c_end="$(now)"
# shellcheck disable=SC2086
chromium_end="$(ticks_of $end_tree)"; xvfb_end="$(ticks_of "$xvfb_pid")"
f_end="$(page_frames)"
# shellcheck disable=SC2086
ps -o pid=,rss=,args= -p "$(echo $end_tree | tr ' ' ',')" | cut -c1-400 >"$out/chromium-processes.txt" || true
chromium_wall="$(awk -v a="$c_start" -v b="$c_end" 'BEGIN { printf "%.3f", b - a }')"
chromium_ticks=$((chromium_end - chromium_start))
chromium_xvfb=$((xvfb_end - xvfb_start))
# requestAnimationFrame callbacks in the window (the title is updated once a second).
chromium_frames="$(awk -v a="$f_start" -v b="$f_end" -v w="$chromium_wall" 'BEGIN {
  split(a, x, /[= ]/); split(b, y, /[= ]/)
  if (x[3] == "" || y[3] == "") { print "page frames not read"; exit }
  printf "page: %d frames (%.1f per second), %d more than 1.5 frames after the previous", y[3] - x[3], (y[3] - x[3]) / w, y[5] - x[5]
}')"
# Processes that left the tree during the window take their time with them unless reaped.
gone=""
for pid in $start_tree; do case " $end_tree " in *" $pid "*) ;; *) gone="$gone $pid" ;; esac; done
for pid in $end_tree; do kill "$pid" 2>/dev/null || true; done
wait "$chromium_pid" 2>/dev/null || true

# ---- Report
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "n/a" }'; }
chromium_s="$(seconds_of "$chromium_ticks")"
{
  echo "== one after the other under Xvfb $DISPLAY (1080x1920x24), a window of $seconds s each"
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "Tavrine            : cpu $(seconds_of "$sw_ticks") s over ${sw_wall} s wall (1 process; $(describe tavrine))"
  echo "Tavrine (OpenGL)   : cpu $(seconds_of "$gl_ticks") s over ${gl_wall} s wall (1 process; $(describe tavrine-opengl))"
  echo "Tavrine (sw, thr.) : cpu $(seconds_of "$st_ticks") s over ${st_wall} s wall (1 process; $(describe tavrine-software-threaded))"
  echo "Chromium           : cpu ${chromium_s} s over ${chromium_wall} s wall ($(echo "$end_tree" | wc -w) processes at the end${gone:+; left during the window:$gone}); ${chromium_frames}"
  echo "Xvfb               : cpu $(seconds_of "$sw_xvfb") s / $(seconds_of "$gl_xvfb") s / $(seconds_of "$st_xvfb") s / $(seconds_of "$chromium_xvfb") s in these windows (in no figure above)"
  echo "scroll speed: ${speed} px/s (measured on Tavrine's frames; the page scrolls at it)"
  echo "ratio Tavrine / Chromium: $(ratio "$sw_ticks" "$chromium_ticks") (goal <= 0.15); on OpenGL: $(ratio "$gl_ticks" "$chromium_ticks"); software, threaded loop: $(ratio "$st_ticks" "$chromium_ticks")"
  for name in tavrine tavrine-opengl tavrine-software-threaded; do
    echo "== frames of $name in its window"
    sed -n '/^window-end$/,$p' "$out/$name.txt" | grep -v '^window-end$'
  done
  echo "== Chromium's processes at the end of its window (pid, rss kB, command)"
  cat "$out/chromium-processes.txt"
  echo "== files in $out: song.html, tavrine*.png, chromium.png, tavrine*.txt/.err, chromium.log"
} | tee "$out/report.txt"
