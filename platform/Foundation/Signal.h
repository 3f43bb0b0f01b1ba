#pragma once

// The whole reactive family at once, for includers that have not yet named
// the pieces they use: one-shot signals, subjects, streams, properties,
// commands and disposables.

#include "platform/Foundation/Command.h"
#include "platform/Foundation/Disposable.h"
#include "platform/Foundation/OneShotSignal.h"
#include "platform/Foundation/Property.h"
#include "platform/Foundation/Stream.h"
#include "platform/Foundation/Subject.h"
