// tests/agents/names_test.cpp -- the names a classified agent is counted
// under: family and major version, cut to the room given, and always one
// line of plain text whatever a rules file puts into a name.
#include <gtest/gtest.h>

#include <string>

#include "agents/agents.h"
#include "base/text.h"

namespace {

// Builds agent_class values from plain strings and checks the three names that name_agent writes
// for them, and which device text makes is_robot answer 1. Both tests run a table of cases through
// classified, which zeroes the struct before copying the five texts in.
agent_class classified(const char *family, const char *major, const char *os,
                       const char *os_major, const char *device)
{
    agent_class c = {};
    str_copy(c.family, family);
    str_copy(c.major, major);
    str_copy(c.os, os);
    str_copy(c.os_major, os_major);
    str_copy(c.device, device);
    return c;
}

TEST(AgentNames, FamilyAndMajorVersionAsOneLine)
{
    // The lengths sit around the longest name expected, 255 characters: 253 plus " 7" makes 255
    // and fits, 254 plus " 7" would make 256, so the version is dropped whole, and 300 is cut to
    // 255.
    const std::string x253(253, 'x'), x254(254, 'x'), x300(300, 'x');
    const struct {
        const char *what;
        std::string family, major, os, os_major;
        // The robot name is the family without its version, and each control character turns into
        // one underscore.
        std::string browser, system, robot;
    } cases[] = {
        {"with versions", "Chrome", "32", "Windows", "7", "Chrome 32", "Windows 7", "Chrome"},
        {"without", "Googlebot", "", "Other", "", "Googlebot", "Other", "Googlebot"},
        {"control characters", "Bad\nName\t1", "3\r", "Lin\x1fux\x7f", "", "Bad_Name_1 3_",
         "Lin_ux_", "Bad_Name_1"},
        {"version just fits", x253, "7", "", "", x253 + " 7", "", x253},
        {"no room for the version", x254, "7", "", "", x254, "", x254},
        {"family cut", x300, "7", "", "", std::string(255, 'x'), "", std::string(255, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        agent_class a = classified(c.family.c_str(), c.major.c_str(), c.os.c_str(),
                                   c.os_major.c_str(), "Other");
        char browser[CLASS_TEXT_SIZE], system[CLASS_TEXT_SIZE], robot[CLASS_TEXT_SIZE];
        // One size is passed for all three buffers, so they must be equally large.
        name_agent(&a, browser, system, robot, sizeof browser);
        EXPECT_EQ(browser, c.browser);
        EXPECT_EQ(system, c.system);
        EXPECT_EQ(robot, c.robot);
    }
}

TEST(AgentNames, OnlyTheSpiderDeviceIsARobot)
{
    // The match is exact: a lower-case first letter or a trailing space already makes it 0.
    static const struct {
        const char *device;
        int robot;
    } cases[] = {{"Spider", 1}, {"Other", 0}, {"spider", 0}, {"Spider ", 0}, {"", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        agent_class a = classified("F", "", "", "", c.device);
        EXPECT_EQ(is_robot(&a), c.robot);
    }
}

} // namespace
