#pragma once

// Hands heap pages freed by a large result back to the system. glibc keeps freed memory of
// the main heap for reuse, so without this a closed million-row result stays in the
// process's resident size. Runs once at the next turn of the event loop, after the views
// have let go of what they held (at once when there is no event loop).
void giveBackFreedMemory();
