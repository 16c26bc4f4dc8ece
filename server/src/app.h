#pragma once

#include <memory>
#include <string>

#include "access_log.h"
#include "context.h"
#include "http.h"
#include "http_server.h"
#include "image_fetcher.h"
#include "metrics.h"

namespace zdv::server {

// The whole server: content, database and every route on one loopback listener.
class App {
  public:
    // Loads the content and opens the database; nullptr with a message when that fails.
    static std::unique_ptr<App> create(Config config, std::string& error);

    // Binds 127.0.0.1 on the configured port (0: any free one); returns the port or -1.
    int bind();
    // Serves until stop(); returns false when serving could not start.
    bool run();
    void stop();
    AccessLog& log() { return log_; }

  private:
    App(std::unique_ptr<Db> db, Config config, Content content, Clock clock);
    void addRoutes();
    void serveMetrics(const Request& req, Response& res);

    // Before the database and the server, which count into it and log to it.
    Metrics metrics_;
    AccessLog log_;
    std::unique_ptr<Db> db_;
    Context ctx_;
    Router router_;
    HttpServer server_;
    ImageFetcher fetcher_;  // after the server: its pending fetches hold the server's connections
};

}  // namespace zdv::server
