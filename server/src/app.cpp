#include "app.h"

#include "routes.h"

namespace zdv::server {
namespace {

// Largest body the server reads at all: a picture upload of 5 MB.
constexpr std::size_t maxBody = 5 * 1024 * 1024;

}  // namespace

std::unique_ptr<App> App::create(Config config, std::string& error) {
    auto content = loadContent(config.contentDir);
    if (!content.content) {
        error = "cannot load content: " + content.error;
        return nullptr;
    }
    std::error_code ec;
    std::filesystem::create_directories(config.dataDir / "ill", ec);
    if (ec) {
        error = "cannot create data folder " + config.dataDir.string() + ": " + ec.message();
        return nullptr;
    }
    auto db = Db::open(config.dataDir / "zandvoeter.sqlite", error);
    if (!db) return nullptr;
    const Clock clock(config.fixedNow);
    return std::unique_ptr<App>(
        new App(std::move(db), std::move(config), std::move(*content.content), clock));
}

App::App(std::unique_ptr<Db> db, Config config, Content content, Clock clock)
    : db_(std::move(db)), ctx_{std::move(config), std::move(content), *db_, clock, {}, 0} {}

int App::bind() {
    server_.set_payload_max_length(maxBody);
    // A client that stops sending must not hold a worker for long.
    server_.set_read_timeout(10, 0);
    server_.set_write_timeout(10, 0);
    server_.set_keep_alive_timeout(5);
    const int port = ctx_.config.port == 0
                         ? server_.bind_to_any_port("127.0.0.1")
                         : (server_.bind_to_port("127.0.0.1", ctx_.config.port) ? ctx_.config.port : -1);
    if (port <= 0) return -1;
    ctx_.port = port;
    addRoutes();
    return port;
}

bool App::run() {
    return server_.listen_after_bind();
}

void App::stop() {
    ctx_.shutdown.trigger();
    server_.stop();
}

void App::addRoutes() {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Server-Role", ctx_.config.role);
        if (ctx_.config.delay.count() > 0 && req.path != "/health") ctx_.shutdown.waitFor(ctx_.config.delay);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.Get("/health", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"status\":\"ok\",\"role\":\"" + ctx_.config.role +
                            "\",\"port\":" + std::to_string(ctx_.port) + "}\n",
                        "application/json");
    });
    addEditionRoutes(server_, ctx_);
    addFeedRoutes(server_, ctx_);
    addSiteRoutes(server_, ctx_);
    addProxyRoutes(server_, ctx_);
    addWeatherRoutes(server_, ctx_);
    addTweetRoutes(server_, ctx_);
    addShareRoutes(server_, ctx_);
    addReportRoutes(server_, ctx_);
    addUploadRoutes(server_, ctx_);
    addEditorsRoutes(server_, ctx_);
}

}  // namespace zdv::server
