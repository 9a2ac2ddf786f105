#pragma once

namespace korval {

// What a sale or purchase return takes back: the lines given, or the whole document as
// far as it was not returned yet.
enum class ReturnKind { Lines, WholeDocument };

}  // namespace korval
