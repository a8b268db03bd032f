/*
 * Hands every caller the same Changes object, created on the first call.
 */
#include "core/Changes.h"

Changes &changes()
{
    static Changes instance;
    return instance;
}
