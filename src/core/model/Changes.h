#pragma once

// Tells the windows that shared data changed, so each one showing it redraws itself.
// The operation that changes the data emits; a window connects once, in its
// constructor. Every signal is delivered at once, before the emitting call returns.

#include <QObject>

class Changes : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The program's exercise list was replaced as a whole (a protocol was applied to it).
    void exercisesReplaced();
    // A protocol was stored from a composition.
    void protocolStored();
    // A protocol composition ended; the patient's program is back.
    void compositionEnded();
    // The exercise editor was left, after storing or not: the library may have changed.
    void libraryEditEnded();
};

Changes &changes();
