# Sourced by the bench scripts that run the app against the demo server.

# The address the demo server writing LOG listens on, once it says so; exits when it never does.
server_base() {
  local log="$1" base=""
  for _ in $(seq 1 100); do
    base="$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$log" | head -1)"
    [ -n "$base" ] && { echo "$base"; return 0; }
    sleep 0.1
  done
  echo "the demo server did not start" >&2
  exit 1
}

# The app's settings with every service at BASE, written to FILE.
write_app_settings() {
  local base="$1" file="$2"
  cat >"$file" <<INI
serverurl1 = $base
serverurl2 = $base
savenurl = $base
feedscript = ${base}site/rss.php
shareurl = ${base}sharer/sharer.php
tweeturl = ${base}intent/tweet
INI
}
