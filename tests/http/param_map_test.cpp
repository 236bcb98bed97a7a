/*
 * Checks the parameter map's ordering and entry rules. Names come out sorted with case folded, and
 * equal names keep the order they were added in. A null value is kept apart from an empty one, and
 * a null name is refused. Walk flattens the map into name and value pairs, writing "<null>" for an
 * absent value, and Names keeps only the names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/client_map.h"
#include "http/exceptions.h"

using namespace Tavon;

namespace {

struct Entry {
    std::string name;
    std::string value;
};

std::vector<Entry> Walk(const CHttpClientMapT& map) {
    std::vector<Entry> out;
    for (const auto& [name, entry] : map) {
        out.push_back({name, entry.value.value_or("<null>")});
    }
    return out;
}

std::vector<std::string> Names(const CHttpClientMapT& map) {
    std::vector<std::string> out;
    for (const auto& e : Walk(map)) {
        out.push_back(e.name);
    }
    return out;
}

struct OrderCase {
    std::vector<std::string> added;
    std::vector<std::string> ordered;
};

class MapOrder : public ::testing::TestWithParam<OrderCase> {};

// Names are compared with case folded to lower. So "Message" falls between "ma" and "subject", and
// a prefix such as "ab" comes before "abc".
TEST_P(MapOrder, SortsByFoldedName) {
    CHttpClientMapT map;
    for (const auto& name : GetParam().added) {
        map.Add(name.c_str(), "v", 0);
    }
    EXPECT_EQ(Names(map), GetParam().ordered);
}

INSTANTIATE_TEST_SUITE_P(Examples, MapOrder,
                         ::testing::Values(OrderCase{{"ma", "subject", "Message", "address[]"},
                                                     {"address[]", "ma", "Message", "subject"}},
                                           OrderCase{{"upfiles[]", "ma", "Subject", "address[]"},
                                                     {"address[]", "ma", "Subject", "upfiles[]"}},
                                           OrderCase{{"Ab", "A_b"}, {"A_b", "Ab"}},
                                           OrderCase{{"abc", "ab", "ABCD"},
                                                     {"ab", "abc", "ABCD"}}));

// "upfiles[]" and "UPFILES[]" fold to the same name, so the three entries sit together after "a"
// in the order added: x, y, z.
TEST(ParamMap, EqualNamesKeepTheirInsertionOrder) {
    CHttpClientMapT map;
    map.Add("upfiles[]", "x", ParamFile);
    map.Add("zz", "1", 0);
    map.Add("UPFILES[]", "y", ParamFile);
    map.Add("a", "2", 0);
    map.Add("upfiles[]", "z", ParamFile);
    const auto entries = Walk(map);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].value, "x");
    EXPECT_EQ(entries[2].value, "y");
    EXPECT_EQ(entries[3].value, "z");
}

TEST(ParamMap, NullValueStaysNullAndNullNameIsRefused) {
    CHttpClientMapT map;
    map.Add("n", nullptr, ParamFile);
    map.Add("e", "", 0);
    // "e" sorts before "n", so index 0 holds the empty value and index 1 the null one.
    EXPECT_EQ(Walk(map)[0].value, "");
    EXPECT_EQ(Walk(map)[1].value, "<null>");
    try {
        map.Add(nullptr, "v", 0);
        FAIL();
    } catch (const httpclientexceptionA& e) {
        EXPECT_EQ(e.ErrorCode(), 0);
        EXPECT_STREQ(e.errmsg(), "CHttpClientMapT::Add: szName can not be NULL.");
    }
    // The refused null name added nothing, so the count stays at 2.
    EXPECT_EQ(map.Count(), 2u);
}

// After Clear, new entries are ordered only among themselves: "a" then "c".
TEST(ParamMap, ClearedMapRefillsLikeANewOne) {
    CHttpClientMapT map;
    map.Add("b", "1", 0);
    map.Add("a", "2", 0);
    map.Clear();
    EXPECT_EQ(map.Count(), 0u);
    map.Add("c", "3", 0);
    map.Add("a", "4", 0);
    EXPECT_EQ(Names(map), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
