/*
 * Checks the limits parseJson sets on nesting depth and text length. A refused text gives an empty
 * result, and the same holds for one that is cut off midway.
 */
#include "korval_shared/utils/json.h"

#include <gtest/gtest.h>

#include <string>

namespace korval {
namespace {

// Wraps inner in depth pairs of brackets: nested(2, '[', ']') gives [[1]].
std::string nested(int depth, char open, char close, const std::string& inner = "1")
{
    std::string s(static_cast<std::size_t>(depth), open);
    s += inner;
    s.append(static_cast<std::size_t>(depth), close);
    return s;
}

TEST(ParseJsonLimits, NestingUpToTheLimitIsReadAndDeeperIsRefused)
{
    struct Case {
        int depth;
        bool accepted;
    };
    // 64 and 65 sit on either side of the limit, and arrays and objects must agree on it.
    for (const Case c : {Case{1, true}, Case{64, true}, Case{65, false}, Case{60000, false}, Case{200000, false}}) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(parseJson(nested(c.depth, '[', ']')).has_value(), c.accepted);
        std::string objects;
        for (int i = 0; i < c.depth; ++i) objects += "{\"a\":";
        objects += "1";
        objects.append(static_cast<std::size_t>(c.depth), '}');
        EXPECT_EQ(parseJson(objects).has_value(), c.accepted);
    }
    // Depth is counted along one path, not over siblings.
    std::string wide = "[";
    // The deepest path here is 11, the outer array plus 10, although 10,001 arrays are opened in
    // all.
    for (int i = 0; i < 1000; ++i) wide += (i ? "," : "") + nested(10, '[', ']');
    wide += "]";
    EXPECT_TRUE(parseJson(wide).has_value());
}

TEST(ParseJsonLimits, TextsLongerThanTheLimitAreRefusedBeforeParsing)
{
    const std::string body = "\"" + std::string(1000, 'x') + "\"";
    EXPECT_TRUE(parseJson(body, body.size()).has_value());
    // The body is 1002 bytes with its quotes, so a limit of 1002 takes it and 1001 does not.
    EXPECT_FALSE(parseJson(body, body.size() - 1).has_value());
    EXPECT_FALSE(parseJson(std::string(kJsonMaxBytes + 1, ' ')).has_value());
    EXPECT_FALSE(parseJson(std::string("{\"a\":")).has_value());
}

}  // namespace
}  // namespace korval
