#include "app.h"

#include "routes.h"

namespace zdv::server {
namespace {

ServerLimits limitsOf(const Config& config, AccessLog& log) {
    ServerLimits limits;
    // Largest body the server reads at all: a picture upload of 5 MB.
    limits.maxBody = 5 * 1024 * 1024;
    limits.headTimeout = config.headTimeout;
    limits.workers = config.threads;
    limits.replyDelay = config.delay;
    limits.trustedProxies = config.trustedProxies;
    // Requests refused before their route, and clients too slow, among the other lines.
    limits.log = [&log](const std::string& line) { log.note(LogLevel::warning, line); };
    return limits;
}

// PostgreSQL when a URI is set, else the SQLite file in the data folder, with the pictures beside it.
std::unique_ptr<Db> openDatabase(const Config& config, std::string& error) {
    if (!config.database.empty()) return Db::openPostgres(config.database, error, config.writeQueue);
    std::error_code ec;
    std::filesystem::create_directories(config.dataDir / "ill", ec);
    if (ec) {
        error = "cannot create data folder " + config.dataDir.string() + ": " + ec.message();
        return nullptr;
    }
    return Db::open(config.dataDir / "zandvoeter.sqlite", error, config.writeQueue);
}

}  // namespace

std::unique_ptr<App> App::create(Config config, std::string& error) {
    auto content = loadContent(config.contentDir);
    if (!content.content) {
        error = "cannot load content: " + content.error;
        return nullptr;
    }
    auto db = openDatabase(config, error);
    if (!db) return nullptr;
    const Clock clock(config.fixedNow);
    return std::unique_ptr<App>(
        new App(std::move(db), std::move(config), std::move(*content.content), clock));
}

App::App(std::unique_ptr<Db> db, Config config, Content content, Clock clock)
    : log_(config.logLevel),
      db_(std::move(db)),
      ctx_{std::move(config), std::move(content), *db_, clock, {}, 0},
      server_(router_, limitsOf(ctx_.config, log_)),
      fetcher_({ctx_.config.proxyTimeout, ctx_.config.proxyFetches, 5 * 1024 * 1024}) {
    db_->countIn(metrics_);
    router_.onAnswered([this](const Answered& answer) {
        metrics_.answered(answer.route, answer.status, answer.took);
        log_.answered(answer);
    });
}

int App::bind() {
    const int port = server_.bind(ctx_.config.port);
    if (port <= 0) return -1;
    ctx_.port = port;
    addRoutes();
    return port;
}

bool App::run() {
    const bool served = server_.run();
    // Replies to writes still queued go to the connections of the server: they are told before
    // the server goes.
    db_->waitUntilWritten();
    return served;
}

void App::stop() {
    ctx_.shutdown.trigger();
    server_.stop();
}

// Operators' numbers, for the clients the settings name only: the counts tell who uses the
// service how much.
void App::serveMetrics(const Request& req, Response& res) {
    if (!ctx_.config.metricsAllow.contains(req.remote_addr)) {
        res.status = 403;
        res.set_content("Forbidden\n", "text/plain; charset=utf-8");
        return;
    }
    const Metrics::Present present{db_->waiting(), fetcher_.running(), fetcher_.refused()};
    res.set_content(metrics_.text(present), "text/plain; version=0.0.4; charset=utf-8");
}

void App::addRoutes() {
    router_.alwaysHeader("X-Server-Role", ctx_.config.role);
    // No reply is to be read as anything but its declared type.
    router_.alwaysHeader("X-Content-Type-Options", "nosniff");
    router_.Get(
        "/health",
        [this](const Request&, Response& res) {
            res.set_content("{\"status\":\"ok\",\"role\":\"" + ctx_.config.role +
                                "\",\"port\":" + std::to_string(ctx_.port) + "}\n",
                            "application/json");
        },
        Pace::quick);
    router_.Get(
        "/metrics", [this](const Request& req, Response& res) { serveMetrics(req, res); }, Pace::quick);
    addEditionRoutes(router_, ctx_);
    addFeedRoutes(router_, ctx_);
    addSiteRoutes(router_, ctx_);
    addProxyRoutes(router_, ctx_, fetcher_);
    addWeatherRoutes(router_, ctx_);
    addTweetRoutes(router_, ctx_);
    addShareRoutes(router_, ctx_);
    addReportRoutes(router_, ctx_);
    addUploadRoutes(router_, ctx_);
    addEditorsRoutes(router_, ctx_);
}

}  // namespace zdv::server
