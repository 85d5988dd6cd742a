// Placeholders of the atlas, home-location, address and notes dialogs until they are built.
#include <QFont>

#include "chartdata/gui/addressdialog.h"
#include "chartdata/gui/homelocationdialog.h"
#include "chartdata/gui/notesdialog.h"
#include "chartdata/gui/towndialog.h"

namespace orva {

bool ChooseTown(const QFont&, const std::string&, std::string&, int, double&, double&, double&,
                double) {
  return false;
}
void EditHomeLocation(double) {}
bool EditAddress(const QFont&, AddressBlock&) { return false; }
bool EditNotesFile(const std::string&) { return false; }

}  // namespace orva
