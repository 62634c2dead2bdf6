// tally/node_pool.cpp -- the bump allocator of a tally table. Nodes are cut
// from large chunks; emptying the table hands every chunk back at once and
// keeps it for the next day or month, so the day table that is emptied every
// day allocates nothing after its busiest day.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "tally/node_store.h"

static const size_t HUGE_PAGE = 2 * 1024 * 1024;
static const size_t CHUNK_SIZE = HUGE_PAGE - sizeof(pool_chunk);

void *table_alloc(size_t size, int zero)
{
    if (size < HUGE_PAGE)
        return zero ? calloc(1, size) : malloc(size);
    size_t rounded = (size + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    void *p = aligned_alloc(HUGE_PAGE, rounded);
    if (p == nullptr)
        return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, rounded, MADV_HUGEPAGE);  // a hint; without huge pages all works as before
#endif
    if (zero)
        memset(p, 0, size);
    return p;
}

static pool_chunk *take_chunk(node_pool *pool, size_t need)
{
    // Spare chunks are all of the pool's chunk size; a node never needs more.
    if (pool->spare != nullptr && pool->spare->size >= need) {
        pool_chunk *c = pool->spare;
        pool->spare = c->next;
        return c;
    }
    size_t chunk = pool->chunk != 0 ? pool->chunk : CHUNK_SIZE;
    size_t size = need > chunk ? need : chunk;
    pool_chunk *c = (pool_chunk *)table_alloc(sizeof(pool_chunk) + size, 0);
    if (c != nullptr)
        c->size = size;
    if (c != nullptr && pool->grow && pool->chunk != 0) {
        size_t next = (pool->chunk + sizeof(pool_chunk)) * 2 - sizeof(pool_chunk);
        pool->chunk = next >= CHUNK_SIZE ? 0 : next;
    }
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
