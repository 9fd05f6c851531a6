// The catalogue: products, sales, photo uploads with their review, stored photos, thumbnails and maps.
#include "Json.h"
#include "Pictures.h"
#include "Routes.h"
#include "TimeText.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <httplib.h>

#include <openssl/rand.h>

#include <algorithm>

namespace routes {

namespace {

const QString kNoProduct = QStringLiteral("상품을 찾을 수 없어요.");
const QString kNoPhoto = QStringLiteral("사진을 찾을 수 없어요.");
// 10485760 bytes; a file of exactly this size is still accepted.
constexpr std::size_t kMaxPhotoBytes = 10 * 1024 * 1024;
constexpr std::int64_t kMaxPrice = 100000000;

// The stored photo's name in an address such as /uploads/ab12.png; empty when it is not one.
QString photoName(const QString &address) {
    // The whole address has to match, and the name may hold no slash and no dot but the one before
    // png. /uploads/ab12.png gives ab12.png; /uploads/a/b.png gives the empty text.
    static const QRegularExpression form(QStringLiteral("^/uploads/([A-Za-z0-9_-]{1,80}\\.png)$"));
    const auto m = form.match(address);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Copies the fields present in the body onto the product and leaves the others as they are, for
// both creating and changing. It can throw after some fields were already set, so callers work on
// a local product and save it only when this returns. It also reads the photo store, which is why
// it is called inside their transaction.
void applyBody(Service &s, const QJsonObject &body, Product &p, bool creating) {
    if (const auto name = json::text(body, "name"))
        p.name = name->trimmed();
    else if (creating)
        p.name.clear();
    // Catches a new product without a name as well as a name made of spaces only. A change that
    // does not mention the name passes, because the stored one is still in place.
    if (p.name.isEmpty())
        throw HttpError(400, QStringLiteral("상품 이름을 적어 주세요."));
    if (const auto size = json::text(body, "size"))
        p.size = size->trimmed();
    if (const auto price = json::integer(body, "price", 0, kMaxPrice))
        p.price = *price;
    if (const auto inStock = json::flag(body, "in_stock"))
        p.inStock = *inStock;
    if (const auto sort = json::integer(body, "sort", -1000000, 1000000))
        p.sort = *sort;
    // An address equal to the current one is skipped. A client that sends the whole product back
    // therefore does not turn a "pending" photo status into "approved".
    if (const auto url = json::text(body, "photo_url"); url && *url != p.photoUrl) {
        // Only a photo that this service stores can be named; the empty text removes the photo.
        const QString name = photoName(*url);
        // The name is tested first, so the store is asked only for names of the right form.
        if (!url->isEmpty() && (name.isEmpty() || !s.store.photo(name)))
            throw HttpError(400, QStringLiteral("사진 주소가 맞지 않아요."));
        p.photoUrl = *url;
        p.photoStatus = url->isEmpty() ? QString() : QStringLiteral("approved");
    }
}

QString newPhotoName() {
    unsigned char bytes[16];
    // RAND_bytes reports success only with 1. The 16 bytes become 32 hex digits plus .png, which
    // fits the 80 characters that the upload route accepts. A failure ends in the general 500
    // answer.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex()) +
           QStringLiteral(".png");
}

void sendItem(httplib::Response &res, const Product &p) {
    json::send(res, QJsonObject{{"item", toJson(p, timetext::now())}});
}

void sendPng(httplib::Response &res, const QByteArray &png) {
    // Lets clients keep the picture for a day (86400 seconds) without asking again. That holds for
    // photos because a changed photo gets a new name; reusing a name would show the old picture
    // until the day is over.
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_content(png.toStdString(), "image/png");
}

} // namespace

void addProducts(httplib::Server &server, Service &s) {
    server.Get("/marts/me/products",
               authed(s, [&s](const httplib::Request &, httplib::Response &res, const Auth::Session &) {
                   // Taken once, so all products of the list are judged at the same instant even
                   // if a sale ends meanwhile.
                   const auto now = timetext::now();
                   QJsonArray items;
                   for (const Product &p : s.store.products())
                       items.append(toJson(p, now));
                   json::send(res, QJsonObject{{"items", items}});
               }));

    server.Post("/marts/me/products",
                authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                    const QJsonObject body = json::body(req);
                    const Product created = s.store.transaction([&] {
                        Product p;
                        applyBody(s, body, p, true);
                        // A sort of 0, sent or left out, puts the product at the end: after a
                        // highest value of 12 it gets 13. The maximum is read in the transaction
                        // that inserts, so that it still holds when the row is written.
                        if (p.sort == 0)
                            p.sort = s.store.maxSort() + 1;
                        // Set on the copy as well, so the answer carries the new id.
                        p.id = s.store.insertProduct(p);
                        return p;
                    });
                    sendItem(res, created);
                }));

    server.Patch(R"(/marts/me/products/(\d+))",
                 authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                     const auto id = json::pathId(req, kNoProduct);
                     const QJsonObject body = json::body(req);
                     const Product saved = s.store.transaction([&] {
                         auto p = s.store.product(id);
                         if (!p)
                             throw HttpError(404, kNoProduct);
                         applyBody(s, body, *p, false);
                         s.store.updateProduct(*p);
                         return *p;
                     });
                     sendItem(res, saved);
                 }));

    server.Delete(R"(/marts/me/products/(\d+))",
                  authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                      const auto id = json::pathId(req, kNoProduct);
                      if (!s.store.deleteProduct(id))
                          throw HttpError(404, kNoProduct);
                      json::send(res, QJsonObject{{"deleted", qint64(id)}});
                  }));

    server.Put(R"(/marts/me/products/(\d+)/sale)",
               authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                   const auto id = json::pathId(req, kNoProduct);
                   const QJsonObject body = json::body(req);
                   // The price must be present, because 0 has a meaning of its own here: it ends
                   // the sale.
                   const auto price = json::integer(body, "price", 0, kMaxPrice);
                   if (!price)
                       throw HttpError(400, json::badValue("price"));
                   const QString startText = json::text(body, "start").value_or(QString()).trimmed();
                   const QString endText = json::text(body, "end").value_or(QString()).trimmed();
                   const auto now = timetext::now();
                   std::optional<std::int64_t> start, end;
                   // The assignment inside the condition is intended: the parsed time is kept and
                   // tested in one step. An empty text skips it and leaves the optional empty,
                   // which later means "from now" for the start and "open end" for the end.
                   if (!startText.isEmpty() && !(start = timetext::parse(startText)))
                       throw HttpError(400, json::badValue("start"));
                   if (!endText.isEmpty() && !(end = timetext::parse(endText)))
                       throw HttpError(400, json::badValue("end"));
                   const Product saved = s.store.transaction([&] {
                       auto p = s.store.product(id);
                       if (!p)
                           throw HttpError(404, kNoProduct);
                       if (*price == 0) { // ends a running or planned sale; the last sale price is kept
                           // Because saleTo is exclusive, setting it to now stops the sale at
                           // once. A sale from 100 to 200 ended at 150 gets 150; at 250 it is over
                           // already and keeps its 200. A planned sale ends up with its end before
                           // its start, so onSale() never becomes true for it.
                           if (p->saleFrom && (!p->saleTo || *p->saleTo > now))
                               p->saleTo = now;
                       } else {
                           // Compared with the ordinary price even while another sale is running:
                           // at 3000 the highest sale price is 2999.
                           if (*price >= p->price)
                               throw HttpError(400, QStringLiteral("평소 값보다 싸야 해요."));
                           const std::int64_t from = start.value_or(now);
                           // The end must lie after the start and after the present. The start
                           // itself may be in the past: from 100 and end 400 are refused at 500,
                           // though the end follows the start.
                           if (end && *end <= std::max(from, now))
                               throw HttpError(400, QStringLiteral("끝나는 시각이 이미 지났어요."));
                           p->salePrice = *price;
                           p->saleFrom = from;
                           // Assigned even when empty, so a new sale without an end does not
                           // inherit the end of the previous one.
                           p->saleTo = end;
                       }
                       s.store.updateProduct(*p);
                       return *p;
                   });
                   sendItem(res, saved);
               }));

    server.Post(R"(/marts/me/products/(\d+)/photo)",
                authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                    const auto id = json::pathId(req, kNoProduct);
                    // Refuses an unknown product before the upload is decoded. The lookup is
                    // repeated in the transaction below, because the product can be deleted in the
                    // meantime.
                    if (!s.store.product(id))
                        throw HttpError(404, kNoProduct);
                    if (!req.is_multipart_form_data() || !req.has_file("image"))
                        throw HttpError(400, QStringLiteral("사진 파일을 image 칸에 담아 보내 주세요."));
                    const auto file = req.get_file_value("image");
                    if (file.content.size() > kMaxPhotoBytes)
                        throw HttpError(413, QStringLiteral("사진은 10MB까지 올릴 수 있어요."));
                    const auto png = pictures::checkedPhoto(QByteArray::fromStdString(file.content));
                    if (!png)
                        throw HttpError(400, QStringLiteral("사진 파일이 아니에요. JPG나 PNG 사진을 골라 주세요."));
                    const QString name = newPhotoName();
                    // Stored before the product refers to it, so the address in photoPending
                    // always names a photo that was saved. What is kept is the PNG returned by
                    // checkedPhoto, not the uploaded bytes.
                    s.store.putPhoto(name, *png);
                    const Product saved = s.store.transaction([&] {
                        auto p = s.store.product(id);
                        if (!p)
                            throw HttpError(404, kNoProduct);
                        // Only the pending address changes. photoUrl stays, so the product keeps
                        // showing its former photo while the new one waits.
                        p->photoPending = QStringLiteral("/uploads/") + name;
                        p->pendingAt = timetext::now();
                        p->photoStatus = QStringLiteral("pending");
                        p->photoSource = QStringLiteral("upload");
                        s.store.updateProduct(*p);
                        return *p;
                    });
                    sendItem(res, saved);
                }));

    // Answers without a session, so an image can be loaded by its address alone. The pattern takes
    // the same names as photoName().
    server.Get(R"(/uploads/([A-Za-z0-9_-]{1,80}\.png))", [&s](const httplib::Request &req, httplib::Response &res) {
        const auto png = s.store.photo(QString::fromStdString(req.matches[1]));
        if (!png)
            throw HttpError(404, kNoPhoto);
        sendPng(res, *png);
    });

    server.Get("/marts/photo-thumb", [&s](const httplib::Request &req, httplib::Response &res) {
        const QString name = photoName(QString::fromStdString(req.get_param_value("src")));
        if (name.isEmpty())
            throw HttpError(404, kNoPhoto);
        // Clamped before the key is built, so all widths above the limit share one cache entry
        // instead of filling the cache with equal pictures.
        const int width =
            int(std::clamp<std::int64_t>(json::param(req, "w", 160), pictures::kThumbMin, pictures::kThumbMax));
        const QString key = name + QLatin1Char('|') + QString::number(width);
        {
            // The lock is held while the cached picture is copied into the response, because
            // another request could clear the map meanwhile. It is released before the scaling
            // below, so slow work does not hold up others. Two requests may then scale the same
            // photo, and the second merely replaces an equal entry.
            std::lock_guard lock(s.thumbMutex);
            if (auto it = s.thumbs.find(key); it != s.thumbs.end())
                return sendPng(res, it->second);
        }
        const auto stored = s.store.photo(name);
        if (!stored)
            throw HttpError(404, kNoPhoto);
        const auto thumb = pictures::thumbnail(*stored, width);
        if (!thumb)
            throw HttpError(404, kNoPhoto);
        {
            std::lock_guard lock(s.thumbMutex);
            // Tested before inserting, so the map holds at most 513 pictures. The next one empties
            // it completely, and the thumbnails still in use are made again on demand.
            if (s.thumbs.size() > 512)
                s.thumbs.clear();
            s.thumbs[key] = *thumb;
        }
        sendPng(res, *thumb);
    });

    server.Get("/marts/map", [](const httplib::Request &req, httplib::Response &res) {
        const double lat = json::realParam(req, "lat");
        const double lng = json::realParam(req, "lng");
        // A position out of range is refused, since moving it would show another place; sizes and
        // level below are merely clamped to the nearest allowed value.
        if (lat < -85 || lat > 85)
            throw HttpError(400, json::badValue("lat"));
        if (lng < -180 || lng > 180)
            throw HttpError(400, json::badValue("lng"));
        const int w = int(std::clamp<std::int64_t>(json::param(req, "w", 1200), pictures::kMapMin, pictures::kMapMax));
        const int h = int(std::clamp<std::int64_t>(json::param(req, "h", 280), pictures::kMapMin, pictures::kMapMax));
        const int level =
            int(std::clamp<std::int64_t>(json::param(req, "level", 3), pictures::kLevelMin, pictures::kLevelMax));
        sendPng(res, pictures::map(lat, lng, w, h, level));
    });
}

} // namespace routes
