#include "korval_pos/services/catalogue_file_fault.h"

namespace korval {

QString CatalogueFault::message() const { return QString(); }

}  // namespace korval
