// agents/yaml_list.h -- reading a YAML file made of lists of flat records.
//
// The agent rules and their test files share one shape: a mapping at the
// root whose keys name lists ("user_agent_parsers", "test_cases"), each list
// a sequence of mappings from plain keys to plain values. This reader hands
// out those mappings one at a time, in file order, with the name of the list
// that holds them; nothing else of YAML is accepted. The file comes from
// outside, so every text is bounded and anything of another shape is
// reported as damage with its line, never as a partial success.
#pragma once

#include <cstddef>
#include <cstdio>

enum {
    YAML_ITEM_KEYS = 16,       // keys one record may hold
    YAML_ITEM_TEXT = 16384,    // bytes for all keys and values of one record
    YAML_SECTION_SIZE = 64,    // a list's name, terminator included
};

// One record: nkeys pairs of key and value, each terminated. A null or empty
// value is "" (the rule and test files give both the same meaning).
struct yaml_item {
    char section[YAML_SECTION_SIZE];  // the root key of the list that holds it
    int nkeys;
    const char *key[YAML_ITEM_KEYS];
    const char *value[YAML_ITEM_KEYS];
    unsigned long line;               // line of the record's start, from 1
    char text[YAML_ITEM_TEXT];        // where the keys and values are kept
    size_t used;
};

struct yaml_list_reader {
    void *parser;                     // the libyaml parser, allocated by yaml_list_open
    FILE *fp;
    int depth;                        // 0 root keys, 1 inside a list, 2 inside a record
    int started;                      // the root mapping has begun
    char section[YAML_SECTION_SIZE];
    unsigned long line;               // where the damage was found, from 1
};

// Opens path. 0 = open, 1 = the file cannot be opened.
int yaml_list_open(yaml_list_reader *r, const char *path);
// The next record into *item. 1 = a record, 0 = the end of a sound file,
// -1 = damage (r->line tells where); after 0 or -1 nothing more is read.
int yaml_list_next(yaml_list_reader *r, yaml_item *item);
// The value of key in item, or null when the record has no such key.
const char *yaml_item_value(const yaml_item *item, const char *key);
void yaml_list_close(yaml_list_reader *r);
