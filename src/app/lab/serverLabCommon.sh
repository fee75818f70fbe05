# Shared by the lab tests of a client and its server (sourced, not run; sources labTestCommon.sh).
# `serverLabBegin TEST NAME` (with `$labTool` and `$seed` set): labTestBegin TEST NAME, then a lab
# of three peers: alpha (peer 1, seeded to serve the office) and beta (peer 2, a client), both
# without alert windows and logging at level 5, and gamma (peer 3, for a test peer). Sets A, B and
# G to their addresses, alphaLog and betaLog to the programs' logs, and labOutputs to those logs
# and a.out, b.out and gamma.out.
# shellcheck source=../../transport/lab/labTestCommon.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../transport/lab/labTestCommon.sh"

serverLabBegin() {
  labTestBegin "$1" "$2"
  labTestUp 3
  alphaLog="$QUILLET_LAB_DIR/${name}/p1/data/Quillet 5/Data/log"
  betaLog="$QUILLET_LAB_DIR/${name}/p2/data/Quillet 5/Data/log"
  labOutputs=(a.out b.out gamma.out "$alphaLog" "$betaLog")
  export LC_ALL=en_US.UTF-8 TZ=UTC
  A=$("$labTool" addr "$name" 1) B=$("$labTool" addr "$name" 2) G=$("$labTool" addr "$name" 3)
  "$labTool" exec "$name" 1 "$seed" alpha --server --no-alert-windows --log-level 5 >/dev/null ||
    fail "seed alpha"
  "$labTool" exec "$name" 2 "$seed" beta --no-alert-windows --log-level 5 >/dev/null ||
    fail "seed beta"
}
