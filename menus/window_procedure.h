#pragma once
// The window procedure: handles one window message. It never waits.
#include "platform/message_queue.h"

struct Engine;

void HandleWindowMessage(Engine& engine, const Message& message);
