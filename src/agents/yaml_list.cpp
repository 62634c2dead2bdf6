// agents/yaml_list.cpp -- the records of a YAML file of lists, one at a time.
// libyaml reads the file as a stream of events; this walks them with three
// levels (root keys, a list, a record) and refuses every other shape.
#include "agents/yaml_list.h"

#include <yaml.h>

#include <cstdlib>
#include <cstring>

#include "base/regular_file.h"
#include "base/text.h"

enum { DONE = -1, AT_ROOT = 0, IN_LIST = 1, IN_RECORD = 2 };

// Stores text[0..len) in the record's text area; null when it does not fit
// or holds a NUL (which would cut the text short without a word).
static const char *keep_text(yaml_item *item, const unsigned char *text, size_t len)
{
    if (len >= sizeof item->text - item->used || memchr(text, '\0', len) != nullptr)
        return nullptr;
    char *p = item->text + item->used;
    memcpy(p, text, len);
    p[len] = '\0';
    item->used += len + 1;
    return p;
}

int yaml_list_open(yaml_list_reader *r, const char *path)
{
    *r = yaml_list_reader{};
    int why;  // a FIFO or a device named by mistake must not hang the run
    r->fp = fopen_regular(path, READ_LINKS, &why);
    if (r->fp == nullptr)
        return 1;
    yaml_parser_t *p = (yaml_parser_t *)malloc(sizeof *p);
    if (p == nullptr || yaml_parser_initialize(p) == 0) {
        free(p);
        fclose(r->fp);
        r->fp = nullptr;
        return 1;
    }
    yaml_parser_set_input_file(p, r->fp);
    r->parser = p;
    return 0;
}

void yaml_list_close(yaml_list_reader *r)
{
    if (r->parser != nullptr) {
        yaml_parser_delete((yaml_parser_t *)r->parser);
        free(r->parser);
    }
    if (r->fp != nullptr)
        fclose(r->fp);
    *r = yaml_list_reader{};
}

const char *yaml_item_value(const yaml_item *item, const char *key)
{
    for (int i = 0; i < item->nkeys; i++)
        if (strcmp(item->key[i], key) == 0)
            return item->value[i];
    return nullptr;
}

// A scalar inside a record: a key, or the value of the key before it.
static int add_scalar(yaml_item *item, const yaml_event_t *ev)
{
    const char *text = keep_text(item, ev->data.scalar.value, ev->data.scalar.length);
    if (text == nullptr)
        return 1;
    if (item->nkeys > 0 && item->value[item->nkeys - 1] == nullptr) {
        item->value[item->nkeys - 1] = text;
        return 0;
    }
    if (item->nkeys == YAML_ITEM_KEYS)
        return 1;
    item->key[item->nkeys] = text;
    item->value[item->nkeys] = nullptr;
    item->nkeys++;
    return 0;
}

// One event. 1 = a record is complete, 0 = go on, -1 = damage,
// 2 = the sound end of the file.
static int take_event(yaml_list_reader *r, yaml_item *item, const yaml_event_t *ev)
{
    switch (ev->type) {
    case YAML_STREAM_START_EVENT:
    case YAML_DOCUMENT_START_EVENT:
    case YAML_DOCUMENT_END_EVENT:
        return r->depth == AT_ROOT ? 0 : -1;
    case YAML_STREAM_END_EVENT:
        return r->depth == AT_ROOT && r->started == 2 ? 2 : -1;
    case YAML_MAPPING_START_EVENT:
        if (r->depth == AT_ROOT && r->started == 0) {
            r->started = 1;
            return 0;
        }
        if (r->depth != IN_LIST)
            return -1;
        r->depth = IN_RECORD;
        str_copy(item->section, r->section);
        item->nkeys = 0;
        item->used = 0;
        item->line = (unsigned long)ev->start_mark.line + 1;
        return 0;
    case YAML_MAPPING_END_EVENT:
        if (r->depth == IN_RECORD) {
            r->depth = IN_LIST;
            return 1;
        }
        if (r->depth == AT_ROOT && r->started == 1 && r->section[0] == '\0') {
            r->started = 2;  // the root mapping is over
            return 0;
        }
        return -1;
    case YAML_SEQUENCE_START_EVENT:
        if (r->depth != AT_ROOT || r->started != 1 || r->section[0] == '\0')
            return -1;
        r->depth = IN_LIST;
        return 0;
    case YAML_SEQUENCE_END_EVENT:
        if (r->depth != IN_LIST)
            return -1;
        r->depth = AT_ROOT;
        r->section[0] = '\0';
        return 0;
    case YAML_SCALAR_EVENT:
        if (r->depth == IN_RECORD)
            return add_scalar(item, ev) == 0 ? 0 : -1;
        if (r->depth != AT_ROOT || r->started != 1 || r->section[0] != '\0' ||
            ev->data.scalar.length == 0 ||
            ev->data.scalar.length >= sizeof r->section)
            return -1;
        memcpy(r->section, ev->data.scalar.value, ev->data.scalar.length);
        r->section[ev->data.scalar.length] = '\0';
        return 0;
    case YAML_ALIAS_EVENT:
    case YAML_NO_EVENT:
        return -1;
    }
    return -1;
}

int yaml_list_next(yaml_list_reader *r, yaml_item *item)
{
    yaml_parser_t *p = (yaml_parser_t *)r->parser;
    if (p == nullptr || r->depth == DONE)
        return r->depth == DONE && r->line == 0 ? 0 : -1;
    for (;;) {
        yaml_event_t ev;
        if (yaml_parser_parse(p, &ev) == 0) {
            r->line = (unsigned long)p->problem_mark.line + 1;
            r->depth = DONE;
            return -1;
        }
        unsigned long line = (unsigned long)ev.start_mark.line + 1;
        int got = take_event(r, item, &ev);
        yaml_event_delete(&ev);
        if (got == 0)
            continue;
        if (got == 1) {
            for (int i = 0; i < item->nkeys; i++)
                if (item->value[i] == nullptr)
                    item->value[i] = "";
            return 1;
        }
        r->depth = DONE;
        if (got == 2)
            return 0;
        r->line = line;
        return -1;
    }
}
