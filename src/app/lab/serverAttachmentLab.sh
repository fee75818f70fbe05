#!/usr/bin/env bash
# A server's own user and the copy it passes on each own their attachments. Alpha (peer 1) is the
# real program serving the office, on an Xvfb display with openbox, driven by real X input
# (xdotool); beta (peer 2) is the real program, offscreen, off-line (not running) until the round's
# copy for it waits at alpha; gamma (peer 3) is a test peer that writes to alpha and beta with a
# 300 KiB file attached and hands alpha one copy for both ("forward" alpha:beta;alpha), as a
# client of alpha does. All enciphered with the default pass phrase. Rounds:
#   deleted-first  alpha's user deletes the attachments in his main window (Tools > Delete
#                  Attachments), then beta comes on-line;
#   beta-first     beta comes on-line first;
#   direct-first   gamma sends alpha the same message (one id, text and writer) direct, then hands
#                  it the copy for both, as a writer that lost an answer does;
#   handed-first   the copy for both first, then the same message direct.
# In each: once alpha delivered beta's copy (beta shows it), beta unpacks the file byte for byte
# (cmp with the original) and nothing was cut short on the way; alpha's user has the file byte for
# byte until he deletes it; alpha shows the message once. Beta quits at the end of each round (SIGTERM, which
# keeps what it received). Prints per round what each user has on disk: the bytes of beta's file
# and of alpha's user's, and "same" when it is the original byte for byte ("differs", "missing").
# QUILLET_LAB_KEEP=FOLDER keeps the outputs.
# Usage: serverAttachmentLab.sh LAB QUILLET SEED PEER. Needs root; skips itself without.
set -u
labTool=$1 quillet=$2 seed=$3 peer=$4
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "$0")/../../transport/lab/labTestCommon.sh"
test=app_server_attachment_lab
labNeedTools "$test" Xvfb openbox xdotool
labTestBegin "$test" sattach
labTestUp 3
data() { echo "$QUILLET_LAB_DIR/$name/p$1/data/Quillet 5/Data"; }
alphaLog="$(data 1)/log" betaLog="$(data 2)/log"
labOutputs=(1.out 2.out gamma.out "$alphaLog" "$betaLog")
labDisplay
export LC_ALL=en_US.UTF-8 TZ=UTC
A=$("$labTool" addr "$name" 1) G=$("$labTool" addr "$name" 3)
users=(alpha beta gamma)

# Alpha's list of users names beta, whom it has never heard from: his mail waits for him.
"$labTool" exec "$name" 1 "$seed" alpha --server --no-alert-windows --log-level 5 --user beta \
  >/dev/null || fail "seed alpha"
"$labTool" exec "$name" 2 "$seed" beta --no-alert-windows --log-level 5 >/dev/null ||
  fail "seed beta"
labStart 1
head -c 307200 /dev/urandom >"$work/minutes.bin"

# files K: the files named minutes.bin unpacked in peer K's attachments folder.
files() { find "$(data "$1")/attachments" -name minutes.bin 2>/dev/null | sort; }
# newFile K BEFORE: prints the file of `files K` that is not among BEFORE (one a line); 1 while
# there is none.
newFile() {
  local f
  while IFS= read -r f; do
    grep -qxF -- "$f" <<<"$2" || { echo "$f"; return 0; }
  done < <(files "$1")
  return 1
}
hasNewFile() { newFile "$1" "$2" >/dev/null; }
# compared FILE: "BYTES same|differs", or "0 missing", against the original.
compared() {
  [ -n "$1" ] && [ -f "$1" ] || { echo "0 missing"; return; }
  echo "$(stat -c %s "$1") $(cmp -s "$1" "$work/minutes.bin" && echo same || echo differs)"
}
# count FILE TEXT: the lines of FILE holding TEXT; 0 for a file not written yet.
count() {
  local n
  n=$(grep -cF -- "$2" "$1" 2>/dev/null)
  echo "${n:-0}"
}
grew() { (($(count "$1" "$2") > $3)); }

# deleteAttachments: alpha's user chooses Tools > Delete Attachments in his main window: the
# menu opens on its first item, and Up goes round to the last, Recipients, then Timestamps,
# then Delete Attachments (shown while the attachment well is).
deleteAttachments() {
  front "${win[1]}"
  x key alt+t
  sleep 0.5
  x key Up
  sleep 0.2
  x key Up
  sleep 0.2
  x key Up
  sleep 0.2
  shot tools-menu
  x key Return
  sleep 0.5
}

betaOn() {
  "$labTool" run "$name" 2 --program "$quillet" >>"$work/2.out" 2>&1 &
  pid[2]=$!
  labPids+=($!)
}
betaOff() {
  kill -TERM "${pid[2]}" 2>/dev/null
  waitFor 30 eval "! kill -0 ${pid[2]} 2>/dev/null" || fail "beta did not quit"
}

for round in deleted-first beta-first direct-first handed-first; do
  text="The minutes, attached ($round)"
  alphaBefore=$(files 1) betaBefore=$(files 2)
  roads=$(count "$alphaLog" "came by another road; shown once")
  export QUILLET_LAB_TO="alpha;beta" QUILLET_LAB_ATTACH="$work/minutes.bin"
  case $round in
    deleted-first | beta-first)
      "$labTool" exec "$name" 3 "$peer" forward gamma "$G" alpha "$A" "beta;alpha" "$text" 3 \
        >"$work/gamma.out" 2>&1
      grep -qx delivered "$work/gamma.out" || fail "alpha did not take gamma's message ($round)"
      ;;
    *)
      QUILLET_LAB_HAND_ON="beta;alpha" "$labTool" exec "$name" 3 "$peer" tworoads gamma "$G" \
        alpha "$A" alpha "$A" "$text" 20 "${round/handed/server}" >"$work/gamma.out" 2>&1
      grep -qx "direct delivered" "$work/gamma.out" || fail "alpha did not take the direct copy"
      grep -qx "server delivered" "$work/gamma.out" || fail "alpha did not take the copy for both"
      ;;
  esac
  unset QUILLET_LAB_TO QUILLET_LAB_ATTACH
  sed "s/^/$round: gamma: /" "$work/gamma.out"
  grep -F "received ret" "$work/gamma.out" && fail "gamma got her message back ($round)"
  waitForText "$alphaLog" 10 "Arrival from gamma for forwarding to beta;alpha" ||
    fail "alpha logged no arrival for forwarding"
  waitFor 20 hasNewFile 1 "$alphaBefore" || fail "alpha's user got no file ($round)"
  alphaFile=$(newFile 1 "$alphaBefore")
  case $round in
    direct-first | handed-first)
      waitFor 10 grew "$alphaLog" "came by another road; shown once" "$roads" ||
        fail "alpha logged no second road ($round)"
      sleep 1
      shown=$(grep -cF "transcript: gamma: $text" "$work/1.out")
      echo "figure attach_${round/-/_}_alpha_shown $shown"
      [ "$shown" = 1 ] || fail "alpha shows \"$text\" $shown times"
      ;;
  esac
  [ "$(compared "$alphaFile")" = "307200 same" ] || fail "alpha's user's file: $(compared "$alphaFile")"
  if [ "$round" = deleted-first ]; then
    deleteAttachments
    alphaGone() { [ ! -e "$alphaFile" ]; }
    waitFor 10 alphaGone || fail "Delete Attachments left alpha's user's file"
    echo "ok: alpha's user deleted the attachments before beta came on-line"
  fi

  betaOn
  # Beta shows the message once alpha delivered it; its attachment is unpacked after.
  waitForText "$work/2.out" 60 "transcript: gamma: $text" ||
    fail "alpha never delivered beta's copy ($round)"
  waitFor 20 hasNewFile 2 "$betaBefore"
  sleep 1
  betaFile=$(newFile 2 "$betaBefore")
  betaHas=$(compared "$betaFile") alphaHas=$(compared "$alphaFile")
  echo "figure attach_${round/-/_}_beta_file $betaHas"
  echo "figure attach_${round/-/_}_alpha_user_file $alphaHas"
  [ "$betaHas" = "307200 same" ] || fail "alpha delivered beta's copy while beta has: $betaHas ($round)"
  grep -F "not all there" "$alphaLog" && fail "alpha's copy for beta lost its attachments ($round)"
  grep -F "the bundle ends" "$betaLog" && fail "beta's attachment arrived cut short ($round)"
  if [ "$round" = deleted-first ]; then
    [ "$alphaHas" = "0 missing" ] || fail "alpha's user's deleted file is still there"
  else
    [ "$alphaHas" = "307200 same" ] || fail "alpha's user has: $alphaHas ($round)"
  fi
  betaOff
  echo "ok: $round: beta and alpha's user each have the file byte for byte"
done
grep -E "for forwarding|came by another road|Message to beta delivered" "$alphaLog" |
  sed 's/^/alpha log: /'
echo "PASS"
