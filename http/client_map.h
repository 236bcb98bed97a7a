#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Tavon {

inline constexpr uint32_t ParamFile = 1;

// Names ordered byte by byte with ASCII letters folded to lower case; a prefix goes first.
struct ParamNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// The parameters of one request, sorted by name; equal names keep the order they were added.
class CHttpClientMapT {
public:
    struct Entry {
        std::optional<std::string> value;  // null stays null
        uint32_t dwFlags = 0;
        bool IsFile() const { return (dwFlags & ParamFile) != 0; }
    };
    using Map = std::multimap<std::string, Entry, ParamNameLess>;
    using const_iterator = Map::const_iterator;

    CHttpClientMapT() = default;
    virtual ~CHttpClientMapT() = default;

    void Add(const char* szName, const char* szValue, uint32_t dwFlags);
    uint32_t Count() const { return static_cast<uint32_t>(m_map.size()); }
    void Clear() { m_map.clear(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }

private:
    Map m_map;
};

}  // namespace Tavon
