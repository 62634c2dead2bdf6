// tests/support/tables.h -- looking into the tally tables from the tests:
// their nodes in walking order, found by name or counted, walked the way
// the program walks them (so the day's site table is up to date); and the
// plain chain search that the tables' index must agree with.
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tally/hashtab.h"
#include "tally/walk.h"

// The node kind of a table: hnode for hnode_table, and so on.
template <typename Table>
using node_of = std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<Table &>().bucket[0])>>;

template <typename Table> std::vector<node_of<Table> *> nodes_of(Table &t)
{
    std::vector<node_of<Table> *> nodes;
    table_walk<node_of<Table>> w;
    walk_begin(&w, &t);
    for (node_of<Table> *p; (p = walk_next(&w)) != nullptr;)
        nodes.push_back(p);
    return nodes;
}

template <typename Table> std::vector<std::string> names_of(Table &t)
{
    std::vector<std::string> names;
    for (const auto *p : nodes_of(t))
        names.emplace_back(p->string);
    return names;
}

// Nodes in the table, groups included.
template <typename Table> int count_nodes(Table &t) { return (int)nodes_of(t).size(); }

// The first node of that name in walking order, of any kind, or null.
template <typename Table> node_of<Table> *find_node(Table &t, const std::string &name)
{
    for (auto *p : nodes_of(t))
        if (name == p->string)
            return p;
    return nullptr;
}

// The node of that name that is a group entry (group 1) or not (group 0), or null.
template <typename Table> node_of<Table> *find_entry(Table &t, const char *name, int group)
{
    for (auto *p : nodes_of(t))
        if (strcmp(p->string, name) == 0 && (p->flag == NODE_GROUP) == (group != 0))
            return p;
    return nullptr;
}

// The node a linear search of its chain finds for put_hnode(name, type): the
// name cut to the capacity, and a normal or hidden node found for either.
inline hnode *find_hnode_linear(const hnode_table *t, const char *name, int type)
{
    size_t len = strlen(name);
    std::string key(name, len > (size_t)HNODE_CAP ? (size_t)HNODE_CAP : len);
    for (hnode *n = t->bucket[hash(key.c_str())]; n != nullptr; n = n->next)
        if (key == n->string && (n->flag == type || (n->flag != NODE_GROUP && type != NODE_GROUP)))
            return n;
    return nullptr;
}

// The names of a table that has no walk of its own (the tables of URLs not
// found, browsers, systems and robots), bucket by bucket, each chain from
// its head: the order their top tables and state sections follow.
template <typename Table> std::vector<std::string> chain_names(const Table &t)
{
    std::vector<std::string> names;
    for (const auto *p : t.bucket)
        for (; p != nullptr; p = p->next)
            names.emplace_back(p->string);
    return names;
}
