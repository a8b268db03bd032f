/*
 * Keeps the single Changes object, built on the first call.
 */
#include "core/model/Changes.h"

Changes &changes()
{
    static Changes instance;
    return instance;
}
