#include <array>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "reply.h"
#include "routes.h"
#include "text.h"
#include "validate.h"

namespace zdv::server {
namespace {

constexpr std::array<const char*, 3> illuSteps{"illu_basis", "illu_id", "illu_url"};
constexpr std::array<FieldRule, 1> stepRule{{{"sendRequest", true, 20, FieldKind::oneOf, illuSteps}}};
constexpr std::array<FieldRule, 6> basisRules{{
    {"tcode", true, 40},
    {"beschrijving", false, 200},
    {"b_url", false, 500},
    {"gebruiker", false, 9, FieldKind::digits},
    {"partner", false, 40},
    {"uitgave", true, 4, FieldKind::digits},
}};
constexpr std::array<FieldRule, 1> idRules{{{"tcode", true, 40}}};
constexpr std::array<FieldRule, 3> urlRules{{
    {"illu_id", true, 9, FieldKind::digits},
    {"smallpic", false, 500},
    {"largepic", false, 500},
}};

// Names of stored pictures are made here from the parsed number, never taken from a request.
std::string pictureName(long long illuId, char size) {
    return "img_" + std::to_string(illuId) + size + "_.jpg";
}

bool illustrationExists(Context& ctx, long long id) {
    return !ctx.db.query("SELECT id FROM illustrations WHERE id = ?", {std::int64_t{id}}).empty();
}

void receiveIllustration(Context& ctx, const Request& req, Response& res) {
    auto form = acceptForm(req, res, {stepRule});
    if (!form) return;
    const std::string step = field(*form, "sendRequest");
    if (step == "illu_basis") {
        if (const auto problem = checkFields(*form, basisRules)) return refuse(res, 400, *problem);
        return replyStored(
            res,
            ctx.db.execute("INSERT INTO illustrations(received_at, tcode, beschrijving, b_url, "
                           "gebruiker, partner, uitgave) VALUES (?, ?, ?, ?, ?, ?, ?)",
                           {formatStamp(ctx.clock.now()), field(*form, "tcode"), field(*form, "beschrijving"),
                            field(*form, "b_url"), field(*form, "gebruiker"), field(*form, "partner"),
                            numberField(*form, "uitgave")}));
    }
    if (step == "illu_id") {
        if (const auto problem = checkFields(*form, idRules)) return refuse(res, 400, *problem);
        const auto rows = ctx.db.query(
            "SELECT id FROM illustrations WHERE tcode = ? ORDER BY id DESC LIMIT 1", {field(*form, "tcode")});
        if (rows.empty()) return sendVariables(res, {{"illu_id", "0"}, {"status", "error"}}, 404);
        return sendVariables(res, {{"illu_id", std::to_string(rows.front().integer(0))}, {"status", "ok"}});
    }
    if (const auto problem = checkFields(*form, urlRules)) return refuse(res, 400, *problem);
    const auto id = *parseInteger(field(*form, "illu_id"));
    if (!illustrationExists(ctx, id)) return refuse(res, 404, "onbekende illustratie");
    replyStored(res, ctx.db.execute("UPDATE illustrations SET smallpic = ?, largepic = ? WHERE id = ?",
                                    {field(*form, "smallpic"), field(*form, "largepic"), std::int64_t{id}}));
}

// Written whole under a temporary name and then renamed, so that no half picture is ever served.
bool writePictureFile(const std::filesystem::path& folder, const std::string& name,
                      const std::string& bytes) {
    std::random_device random;
    const auto temp = folder / (name + ".tmp" + std::to_string(random()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::filesystem::remove(temp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, folder / name, ec);
    if (!ec) return true;
    std::filesystem::remove(temp, ec);
    return false;
}

void receivePicture(Context& ctx, const Request& req, Response& res) {
    static const std::regex rForm("^([0-9]{1,9})([kg])$");
    std::smatch m;
    const std::string r = req.get_param_value("r");
    if (!std::regex_match(r, m, rForm)) return refuse(res, 400, "r moet cijfers met k of g zijn");
    const long long id = *parseInteger(m[1].str());
    const char size = m[2].str().front();
    if (req.body.size() < 4 || static_cast<unsigned char>(req.body[0]) != 0xFF ||
        static_cast<unsigned char>(req.body[1]) != 0xD8 || static_cast<unsigned char>(req.body[2]) != 0xFF)
        return refuse(res, 415, "verwacht een JPEG-bestand");
    if (!illustrationExists(ctx, id)) return refuse(res, 404, "onbekende illustratie");

    const std::string name = pictureName(id, size);
    // In the database the picture is there for every server on it; else a file beside the database.
    DbValue data;
    if (ctx.db.keepsPictures())
        data = DbBlob{req.body};
    else if (!writePictureFile(ctx.config.dataDir / "ill", name, req.body))
        return refuse(res, 500, "kon niet worden bewaard");
    replyStored(res, ctx.db.execute("INSERT INTO uploads(illu_id, size, file_name, bytes, received_at, data) "
                                    "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (illu_id, size) DO UPDATE SET "
                                    "file_name = excluded.file_name, bytes = excluded.bytes, "
                                    "received_at = excluded.received_at, data = excluded.data",
                                    {std::int64_t{id}, std::string(1, size), name,
                                     static_cast<std::int64_t>(req.body.size()), formatStamp(ctx.clock.now()),
                                     std::move(data)}));
}

void servePicture(Context& ctx, const Request& req, Response& res) {
    const auto id = parseInteger(req.matches[1].str());
    const char size = req.matches[2].str().front();
    if (!id) return refuse(res, 404, "onbekende afbeelding");
    const auto rows = ctx.db.query("SELECT data FROM uploads WHERE illu_id = ? AND size = ?",
                                   {std::int64_t{*id}, std::string(1, size)});
    if (rows.empty()) return refuse(res, 404, "onbekende afbeelding");
    if (ctx.db.keepsPictures()) return res.set_content(rows.front().text(0), "image/jpeg");
    std::ifstream in(ctx.config.dataDir / "ill" / pictureName(*id, size), std::ios::binary);
    if (!in) return refuse(res, 404, "onbekende afbeelding");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    res.set_content(bytes.str(), "image/jpeg");
}

}  // namespace

void addUploadRoutes(Router& server, Context& ctx) {
    server.Post("/content_save.php",
                [&ctx](const Request& req, Response& res) { receiveIllustration(ctx, req, res); });
    server.Post("/saveImage.php",
                [&ctx](const Request& req, Response& res) { receivePicture(ctx, req, res); });
    server.Get(R"(/cnt/ill/img_([0-9]{1,9})([kg])_\.jpg)",
               [&ctx](const Request& req, Response& res) { servePicture(ctx, req, res); });
}

}  // namespace zdv::server
