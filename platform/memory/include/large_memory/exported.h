#pragma once

// Marks the few names that leave libquillory-memory; everything else in it is
// hidden.
#define QUILLORY_MEMORY_EXPORTED __attribute__((visibility("default")))
