#pragma once

#include "context.h"
#include "http.h"

namespace zdv::server {

// One function per service; each adds its addresses to the server.
void addEditionRoutes(Router& server, Context& ctx);  // testXML, acXML
void addFeedRoutes(Router& server, Context& ctx);     // the site's RSS feed script
void addSiteRoutes(Router& server, Context& ctx);     // article, advertiser and store pages, pictures
void addWeatherRoutes(Router& server, Context& ctx);  // forecast service and rain radar
void addTweetRoutes(Router& server, Context& ctx);    // twitterC2.php and the wall list
void addShareRoutes(Router& server, Context& ctx);    // sharer and tweet-intent pages
void addReportRoutes(Router& server, Context& ctx);   // statistics, tips, enquiries
void addUploadRoutes(Router& server, Context& ctx);   // illustrations and their JPEGs
void addEditorsRoutes(Router& server, Context& ctx);  // /redactie

// xml_proxy.php; its fetches go to the fetcher's threads.
class ImageFetcher;
void addProxyRoutes(Router& server, Context& ctx, ImageFetcher& fetcher);

// A stored upload of an illustration ('k' small, 'g' large), or 404; whether the asker may see it
// is the caller's to settle.
void sendUploadedPicture(Context& ctx, long long id, char size, Response& res);

}  // namespace zdv::server
