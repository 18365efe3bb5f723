// Saves two different documents to one file through the store, one after
// the other, until it is killed. The kill test runs it and kills it at a
// random moment. Prints "saved" once the first save has completed.

#include <QCoreApplication>
#include <QFuture>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "SaveChildDocuments.h"
#include "files/DesktopHostServices.h"
#include "store/DocumentStore.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: store_save_child TARGET\n";
        return 2;
    }
    const std::string target = argv[1];
    const quillory::Document documents[] = {quillory::testing::largeSaveChildDocument(),
                                            quillory::testing::smallSaveChildDocument()};
    quillory::DesktopHostServices host;
    quillory::DocumentStore store(host);
    int round = 0;
    std::function<void()> saveNext = [&] {
        store.load(documents[round % 2], target);
        store.saveDocument().then(&store, [&](QFuture<std::string> saved) {
            try {
                saved.waitForFinished();
            } catch (const std::exception& error) {
                std::cerr << "save failed: " << error.what() << "\n";
                QCoreApplication::exit(3);
                return;
            }
            if (round == 0) std::cout << "saved" << std::endl;
            ++round;
            saveNext();
        });
    };
    saveNext();
    return QCoreApplication::exec();
}
