#pragma once

/// Lets the window's waiting events be handled in the middle of long work.
class IEventPump
{
public:
    virtual ~IEventPump() = default;

    /// Handles the events already waiting, then returns without waiting for new ones.
    virtual void ProcessMessages() = 0;
};
