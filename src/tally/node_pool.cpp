// tally/node_pool.cpp -- the bump allocator of a tally table. Nodes are cut
// from large chunks; emptying the table hands every chunk back at once and
// keeps it for the next day or month, so the day table that is emptied every
// day allocates nothing after its busiest day.
#include <cstdlib>

#include "tally/node_store.h"

static const size_t CHUNK_SIZE = 256 * 1024;

static pool_chunk *take_chunk(node_pool *pool, size_t need)
{
    // Spare chunks are all CHUNK_SIZE; a node never needs more than that.
    if (pool->spare != nullptr && pool->spare->size >= need) {
        pool_chunk *c = pool->spare;
        pool->spare = c->next;
        return c;
    }
    size_t size = need > CHUNK_SIZE ? need : CHUNK_SIZE;
    pool_chunk *c = (pool_chunk *)malloc(sizeof(pool_chunk) + size);
    if (c != nullptr)
        c->size = size;
    return c;
}

void *pool_alloc(node_pool *pool, size_t size)
{
    size = (size + 7) & ~(size_t)7;
    if (tally_fail_alloc)
        return nullptr;
    if (pool->left < size) {
        pool_chunk *c = take_chunk(pool, size);
        if (c == nullptr)
            return nullptr;
        c->next = pool->first;
        pool->first = c;
        pool->cur = (char *)(c + 1);
        pool->left = c->size;
    }
    void *p = pool->cur;
    pool->cur += size;
    pool->left -= size;
    return p;
}

void pool_empty(node_pool *pool)
{
    while (pool->first != nullptr) {
        pool_chunk *c = pool->first;
        pool->first = c->next;
        c->next = pool->spare;
        pool->spare = c;
    }
    pool->cur = nullptr;
    pool->left = 0;
}
