#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>

#include "jpeg_check.h"
#include "keys.h"
#include "reply.h"
#include "routes.h"
#include "slots.h"
#include "store_illustrations.h"
#include "store_tips.h"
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
constexpr std::array<FieldRule, 4> urlRules{{
    {"illu_id", true, 9, FieldKind::digits},
    {"upload_key", true, 64},
    {"smallpic", false, 500},
    {"largepic", false, 500},
}};

// How long after its registration an illustration's pictures are taken.
constexpr std::chrono::seconds uploadWindow{30 * 60};
// How long a registration sent again is recognised as the same one.
constexpr std::chrono::hours resendWindow{24};

// Names of stored pictures are made here from the parsed number, never taken from a request.
std::string pictureName(long long illuId, char size) {
    return "img_" + std::to_string(illuId) + size + "_.jpg";
}

void receiveIllustration(Context& ctx, const Request& req, Response& res) {
    auto form = acceptForm(req, res, {stepRule});
    if (!form) return;
    const std::string step = field(*form, "sendRequest");
    if (step == "illu_basis") {
        if (const auto problem = checkFields(*form, basisRules)) return refuse(res, 400, *problem);
        // A resent registration (its reply was lost) keeps the number and the key the first one
        // got; the code is a random number, so one of another day is another reader's. The casts
        // got; the code is a random number, so one of another day is another reader's.
        const TimePoint now = ctx.clock.now();
        const TimePoint since = now - resendWindow;
        const auto write = store::registerIllustration(
            ctx.db,
            {field(*form, "tcode"), field(*form, "beschrijving"), field(*form, "b_url"),
             field(*form, "gebruiker"), field(*form, "partner"), numberField(*form, "uitgave"), randomKey()},
            now, since);
        if (!write) return replyStored(res, write);
        // The key is what makes the uploads this app's: the numbers follow each other.
        const std::string key = store::registeredKey(ctx.db, field(*form, "tcode"), since);
        if (key.empty()) return refuse(res, 500, "kon niet worden bewaard");
        return sendVariables(res, {{"status", "ok"}, {"upload_key", key}});
    }
    if (step == "illu_id") {
        if (const auto problem = checkFields(*form, idRules)) return refuse(res, 400, *problem);
        const auto id = store::newestIllustration(ctx.db, field(*form, "tcode"));
        if (!id) return sendVariables(res, {{"illu_id", "0"}, {"status", "error"}}, 404);
        return sendVariables(res, {{"illu_id", std::to_string(*id)}, {"status", "ok"}});
    }
    if (const auto problem = checkFields(*form, urlRules)) return refuse(res, 400, *problem);
    const auto id = *parseInteger(field(*form, "illu_id"));
    const auto registered = store::findRegistration(ctx.db, id);
    if (!registered) return refuse(res, 404, "onbekende illustratie");
    if (!sameKey(field(*form, "upload_key"), registered->uploadKey))
        return refuse(res, 403, "verkeerde upload_key");
    replyStored(res,
                store::setIllustrationLinks(ctx.db, id, field(*form, "smallpic"), field(*form, "largepic")));
}

// The same bytes again (their reply was lost) are answered as stored; other bytes would replace
// the picture the app already sent.
void answerTaken(Response& res, const std::string& stored, const std::string& digest) {
    if (stored == digest) return sendVariables(res, {{"status", "ok"}});
    refuse(res, 409, "deze foto is al ontvangen");
}

// The picture written whole under a temporary name in folder, so that no half picture is ever
// served; nothing when it cannot be written.
std::optional<std::filesystem::path> writeTemporary(const std::filesystem::path& folder,
                                                    const std::string& name, const std::string& bytes) {
    std::random_device random;
    const auto temp = folder / (name + ".tmp" + std::to_string(random()));
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (out) return temp;
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return std::nullopt;
}

// Each picture is taken once, from the app that registered it (it alone knows the key), soon
// after the registration: a later upload to the same number could otherwise replace a reader's photo.
void receivePicture(Context& ctx, Slots& decodes, const Request& req, Response& res) {
    static const std::regex rForm("^([0-9]{1,9})([kg])$");
    std::smatch m;
    const std::string r = req.get_param_value("r");
    if (!std::regex_match(r, m, rForm)) return refuse(res, 400, "r moet cijfers met k of g zijn");
    const long long id = *parseInteger(m[1].str());
    const char size = m[2].str().front();
    const auto registered = store::findRegistration(ctx.db, id);
    if (!registered) return refuse(res, 404, "onbekende illustratie");
    if (!sameKey(req.get_param_value("upload_key"), registered->uploadKey))
        return refuse(res, 403, "verkeerde upload_key");
    const std::string digest = sha256Hex(req.body);
    if (const auto stored = store::uploadDigest(ctx.db, id, size)) return answerTaken(res, *stored, digest);
    if (!registered->at || unixSeconds(ctx.clock.now()) - *registered->at > uploadWindow.count())
        return refuse(res, 403, "de tijd voor deze foto is voorbij");
    {
        // A few decodes at once keep the memory they take bounded, whatever arrives.
        const auto slot = decodes.take();
        if (!slot) {
            res.set_header("Retry-After", "1");
            return refuse(res, 503, "de server controleert al genoeg foto's, probeer het zo opnieuw");
        }
        if (const auto problem = jpegProblem(req.body, {ctx.config.jpegScans, ctx.config.jpegDecodeTime}))
            return refuse(res, 415, *problem);
    }

    const std::string name = pictureName(id, size);
    const auto folder = ctx.config.dataDir / "ill";
    // In the database the picture is there for every server on it; else it is a file beside the
    // database, moved into place only by the upload whose row claimed it.
    std::optional<std::filesystem::path> temp;
    DbValue data;
    if (ctx.db.keepsPictures()) {
        data = DbBlob{req.body};
    } else {
        temp = writeTemporary(folder, name, req.body);
        if (!temp) return refuse(res, 500, "kon niet worden bewaard");
    }
    const auto claim = store::addUpload(ctx.db, {id, size, name, static_cast<std::int64_t>(req.body.size()),
                                                 formatStamp(ctx.clock.now()), std::move(data), digest});
    std::error_code ec;
    if (!claim) {
        if (temp) std::filesystem::remove(*temp, ec);
        // Another upload to the slot came first.
        if (claim.outcome == DbWrite::Outcome::failed)
            if (const auto stored = store::uploadDigest(ctx.db, id, size))
                return answerTaken(res, *stored, digest);
        return replyStored(res, claim);
    }
    if (temp) {
        std::filesystem::rename(*temp, folder / name, ec);
        if (ec) {
            std::filesystem::remove(*temp, ec);
            store::removeUpload(ctx.db, id, size);
            return refuse(res, 500, "kon niet worden bewaard");
        }
    }
    replyStored(res, claim);
}

// A reader's photo is public only once the editors have published a tip that shows it.
void servePublicPicture(Context& ctx, const Request& req, Response& res) {
    const auto id = parseInteger(req.matches[1].str());
    const char size = req.matches[2].str().front();
    if (!id || !store::photoPublished(ctx.db, *id)) return refuse(res, 404, "onbekende afbeelding");
    sendUploadedPicture(ctx, *id, size, res);
}

}  // namespace

void sendUploadedPicture(Context& ctx, long long id, char size, Response& res) {
    const auto stored = store::findUpload(ctx.db, id, size);
    if (!stored) return refuse(res, 404, "onbekende afbeelding");
    if (ctx.db.keepsPictures()) return res.set_content(*stored, "image/jpeg");
    std::ifstream in(ctx.config.dataDir / "ill" / pictureName(id, size), std::ios::binary);
    if (!in) return refuse(res, 404, "onbekende afbeelding");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    res.set_content(bytes.str(), "image/jpeg");
}

void addUploadRoutes(Router& server, Context& ctx) {
    server.Post("/content_save.php",
                [&ctx](const Request& req, Response& res) { receiveIllustration(ctx, req, res); });
    auto decodes = std::make_shared<Slots>(ctx.config.jpegDecodes);
    server.Post("/saveImage.php", [&ctx, decodes](const Request& req, Response& res) {
        receivePicture(ctx, *decodes, req, res);
    });
    server.Get(R"(/cnt/ill/img_([0-9]{1,9})([kg])_\.jpg)",
               [&ctx](const Request& req, Response& res) { servePublicPicture(ctx, req, res); });
}

}  // namespace zdv::server
