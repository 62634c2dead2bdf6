// agents/agents.h -- what a user agent is: browser, operating system, device.
//
// The rules are the three lists of ua-parser's regexes.yaml (Debian's
// uap-core): user_agent_parsers, os_parsers and device_parsers, each an
// ordered list of a regular expression and the texts that name what it
// matched. load_agent_rules reads and compiles them once (PCRE2, with its
// JIT where the machine has it); classify_agent then names any agent text.
// Nothing here prints: the caller reports a failed load.
#pragma once

#include <cstddef>

// Where Debian's uap-core puts the rules.
extern const char *const agent_rules_default;

enum { CLASS_TEXT_SIZE = 256 };  // each name below, terminator included

// What the rules make of one agent text. An empty text is a null result;
// a family the rules do not know is "Other", as ua-parser has it.
struct agent_class {
    char family[CLASS_TEXT_SIZE];   // the user agent (browser, robot, library)
    char major[CLASS_TEXT_SIZE];
    char minor[CLASS_TEXT_SIZE];
    char patch[CLASS_TEXT_SIZE];
    char patch_minor[CLASS_TEXT_SIZE];
    char os[CLASS_TEXT_SIZE];       // the operating system
    char os_major[CLASS_TEXT_SIZE];
    char os_minor[CLASS_TEXT_SIZE];
    char os_patch[CLASS_TEXT_SIZE];
    char os_patch_minor[CLASS_TEXT_SIZE];
    char device[CLASS_TEXT_SIZE];   // the device; "Spider" for a robot
    char brand[CLASS_TEXT_SIZE];
    char model[CLASS_TEXT_SIZE];
};

// Results of load_agent_rules.
enum { RULES_OK = 0, RULES_NO_FILE = 1, RULES_DAMAGED = 2 };

// Reads and compiles the rules of path, replacing any loaded before.
// RULES_NO_FILE when it cannot be opened; RULES_DAMAGED when it is not a
// sound rules file (not YAML of that shape, a rule without a regex, a regex
// PCRE2 refuses, no rule at all), with *line set to where (0 when unknown).
// After a failure no rules are loaded.
int load_agent_rules(const char *path, unsigned long *line);
// 1 while rules are loaded.
int agent_rules_loaded();
// Releases the rules and what matching needs.
void free_agent_rules();
// Names text[0..len) (need not be terminated) with the loaded rules; any
// thread may, at the same time as others. 0 = named, 1 = memory is
// exhausted (out is left as it was).
int classify_agent(const char *text, size_t len, agent_class *out);

// The names the monthly tables count a classified agent under, each into
// cap bytes: the browser is the family and the major version with a blank
// between them (the family alone without a version), the system likewise,
// the robot the family alone (names.cpp).
void name_agent(const agent_class *c, char *browser, char *system, char *robot, size_t cap);
// 1 when the rules call the agent's device "Spider": a robot, not a person.
int is_robot(const agent_class *c);
