/*
 * Helpers shared by the Standin API tests. text and file build multipart parts. post sends a form
 * through a fresh client from clientFor and folds every outcome, failures included, into one
 * string. answerValue picks one field out of a semicolon-separated answer. Because of this, any
 * outcome can be compared with a single EXPECT.
 */
#pragma once

#include <httplib.h>

#include <string>

#include "tests/support/standin.h"
#include "tests/support/standin_client.h"

namespace standintest {

using testsupport::clientFor;

inline httplib::MultipartFormData text(const std::string& name, const std::string& value) {
    return {name, value, "", ""};
}

inline httplib::MultipartFormData file(const std::string& name, const std::string& bytes,
                                       const std::string& path,
                                       const std::string& type = "application/octet-stream") {
    return {name, bytes, path, type};
}

// The answer body, or "status N: body" when the status is not 200, or "no answer".
inline std::string post(const testsupport::Standin& standin, const std::string& path,
                        const httplib::MultipartFormDataItems& items) {
    auto result = clientFor(standin)->Post(path, items);
    if (!result) {
        return "no answer";
    }
    if (result->status != 200) {
        return "status " + std::to_string(result->status) + ": " + result->body;
    }
    return result->body;
}

// The value of `key` ("token:") in a ";"-separated answer, "" when absent.
inline std::string answerValue(const std::string& answer, const std::string& key) {
    size_t start = 0;
    // The <= lets a final empty segment after a trailing ';' still be examined. start then passes
    // the end and the loop stops.
    while (start <= answer.size()) {
        size_t end = answer.find(';', start);
        if (end == std::string::npos) {
            end = answer.size();
        }
        // The key matches only at the start of a segment. For "resp:ok;token:ab" and "token:", the
        // segment runs from 8 to 16, so substr(14, 2) gives "ab".
        if (answer.compare(start, key.size(), key) == 0) {
            return answer.substr(start + key.size(), end - start - key.size());
        }
        start = end + 1;
    }
    return {};
}

}  // namespace standintest
