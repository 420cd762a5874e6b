// Shows the property grid's demo window, for a person to try every editor.
#include "core/modLocale.h"
#include "tests/propgrid/PropertyGridDemoHost.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    InitLocale(1033);
    PropertyGridDemoHost host;
    host.show();
    return app.exec();
}
