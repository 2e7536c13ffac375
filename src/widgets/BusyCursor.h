#pragma once

// Shows the wait cursor for the guard's lifetime. Guards nest: Qt keeps a stack of
// override cursors, and each guard pops only the one it pushed.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
