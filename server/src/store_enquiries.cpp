/*
 * Writes advertisers' enquiries and reads the latest back, with the values bound as parameters.
 */
#include "store_enquiries.h"

namespace zdv::server::store {

DbWrite addEnquiry(Db& db, const Enquiry& e, const DbValue& uitgave) {
    return db.execute(
        "INSERT INTO enquiries(received_at, bnaam, naam, tel, email, uitgave) VALUES (?, ?, ?, ?, ?, ?)",
        {e.receivedAt, e.bnaam, e.naam, e.tel, e.email, uitgave});
}

std::vector<Enquiry> latestEnquiries(Db& db) {
    // The selected columns follow the order of Enquiry's members, which are filled by position:
    // change both together.
    std::vector<Enquiry> out;
    for (const auto& r :
         db.query("SELECT received_at, bnaam, naam, tel, email FROM enquiries ORDER BY id DESC LIMIT 200"))
        out.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.text(4)});
    return out;
}

}  // namespace zdv::server::store
