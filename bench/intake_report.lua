-- wrk script for bench/intake.sh: each connection posts statistics reports and the replies that
-- say "stored" are counted, so that the stored rows can be checked against them afterwards.
local threads = {}

function setup(thread)
  thread:set("id", #threads + 1)
  table.insert(threads, thread)
end

function init(args)
  stored = 0
  refused = 0
  wrk.method = "POST"
  wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
  wrk.body = "sendRequest=categorie&categorie=3&uitgave=13&platform=and&medium=SP&AppGUID=INTAKE-" .. id
end

function response(status, headers, body)
  if status == 200 and body == "status=ok" then
    stored = stored + 1
  else
    refused = refused + 1
  end
end

function done(summary, latency, requests)
  local ok, other = 0, 0
  for _, t in ipairs(threads) do
    ok = ok + t:get("stored")
    other = other + t:get("refused")
  end
  io.write(string.format("acknowledged %d refused %d p99_ms %.2f\n", ok, other, latency:percentile(99) / 1000))
end
