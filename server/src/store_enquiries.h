/*
 * Declares an enquiry's text fields and the calls that store and list them.
 */
#pragma once

#include <string>
#include <vector>

#include "db.h"

// Advertisers' enquiries (table enquiries).
namespace zdv::server::store {

struct Enquiry {
    std::string receivedAt;
    std::string bnaam;
    std::string naam;
    std::string tel;
    std::string email;
};

// uitgave is passed separately because it is stored but not returned by latestEnquiries.
DbWrite addEnquiry(Db& db, const Enquiry& enquiry, const DbValue& uitgave);
// The newest 200.
std::vector<Enquiry> latestEnquiries(Db& db);

}  // namespace zdv::server::store
