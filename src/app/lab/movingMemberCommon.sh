# Shared by the lab tests in which bob, a test peer on peer 2, moves and alpha, the real program
# on peer 1 at $A logging to $alphaLog, must follow him (sourced, not run). Expects `$labTool`,
# `$name`, `$peer`, `$work`, `$A`, `$alphaLog` and bob's addresses B1, B2, B3; adds to `labPids`.

# bobSays K: bob says hello from his address K (1, 2 or 3) until alpha pings him there; his
# process is bobPid.
bobSays() {
  local address=B$1
  "$labTool" exec "$name" 2 "$peer" hello bob "${!address}" "$A" 60 "nothing comes" \
    >"$work/bob$1.out" 2>&1 &
  bobPid=$!
  labPids+=($bobPid)
}

# bobMoves FROM TO: bob leaves his address FROM for TO (taken on his host), says hello there, and
# alpha follows him within 60 s. Sets `started` to the ms from starting his test peer there, and
# `took` to the ms from alpha logging his first hello there (seen within 0.1 s).
bobMoves() {
  local from=B$1 to=B$2 start heard
  kill "$bobPid" 2>/dev/null
  wait "$bobPid" 2>/dev/null
  "$labTool" exec "$name" 2 ip addr add "${!to}/24" dev lab0 || fail "address ${!to}"
  start=$(nowMs)
  bobSays "$2"
  waitForText "$alphaLog" 30 "hello from bob(${!to}) moves nothing until that address answers" ||
    fail "alpha did not hear bob at ${!to}"
  heard=$(nowMs)
  waitForText "$alphaLog" 60 "The address of bob changed from ${!from} to ${!to}" ||
    fail "alpha did not follow bob from ${!from} to ${!to}"
  took=$(($(nowMs) - heard)) started=$(($(nowMs) - start))
  waitForText "$work/bob$2.out" 10 "pinged by $A" || fail "alpha did not ping bob at ${!to}"
}

nowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }
