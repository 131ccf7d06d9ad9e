/*
 * Maps each program cursor id to the name of its resource; the system cursors (arrow, wait and the
 * sizing shapes) fall to the default and give an empty string, so a caller can tell the two kinds
 * apart.
 */
#include "platform/keys.h"

namespace plat {

const char* cursor_resource_name(CursorId id)
{
    switch (id) {
    case CursorId::north: return "NORTHCURSOR";
    case CursorId::north_east: return "NORTHEASTCURSOR";
    case CursorId::east: return "EASTCURSOR";
    case CursorId::south_east: return "SOUTHEASTCURSOR";
    case CursorId::south: return "SOUTHCURSOR";
    case CursorId::south_west: return "SOUTHWESTCURSOR";
    case CursorId::west: return "WESTCURSOR";
    case CursorId::north_west: return "NORTHWESTCURSOR";
    case CursorId::finger: return "FINGERCURSOR";
    case CursorId::null_pointer: return "NULLCURSOR";
    case CursorId::crosshair: return "CROSSHAIRCURSOR";
    case CursorId::circles: return "CIRCLESCURSOR";
    case CursorId::box: return "BOXCURSOR";
    default: return "";
    }
}

}  // namespace plat
