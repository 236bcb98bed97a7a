/*
 * Keeps a request's parameters in a multimap ordered by ParamNameLess. Add puts entries into it
 * and turns every failure into an httpclientexceptionA.
 */
#include "http/client_map.h"

#include <exception>
#include <limits>
#include <new>

#include "http/exceptions.h"

namespace Tavon {

namespace {

// Only ASCII A to Z are folded; bytes from 0x80 up compare unchanged as unsigned values.
unsigned char Fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

bool ParamNameLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = Fold(a[i]);
        const unsigned char y = Fold(b[i]);
        if (x != y) {
            return x < y;
        }
    }
    // When the shared bytes all match, the shorter name goes first: "Ab" sorts before "abc", while
    // "ABC" and "abc" are equivalent.
    return a.size() < b.size();
}

void CHttpClientMapT::Add(const char* szName, const char* szValue, uint32_t dwFlags) {
    if (!szName) {
        ThrowHttpErrorByMessage(HttpError::NotSpecified,
                                "CHttpClientMapT::Add: szName can not be NULL.");
    }
    // Count returns uint32_t, so the map is kept below that type's maximum.
    if (m_map.size() >= std::numeric_limits<uint32_t>::max()) {
        ThrowHttpErrorByCode(HttpError::ArithmeticOverflow);
    }
    try {
        Entry entry;
        if (szValue) {
            entry.value = szValue;
        }
        entry.dwFlags = dwFlags;
        // multimap inserts after the entries of an equal name: insertion order is kept.
        m_map.emplace(std::string(szName), std::move(entry));
    } catch (const std::bad_alloc&) {
        ThrowHttpErrorByCode(HttpError::OutOfMemory);
    } catch (const httpclientexceptionA&) {
        throw;
    } catch (const std::exception& e) {
        ThrowHttpErrorByMessage(HttpError::StdException, e.what());
    } catch (...) {
        ThrowHttpErrorByCode(HttpError::Unexpected);
    }
}

}  // namespace Tavon
