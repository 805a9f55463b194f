# Compiler hygiene shared by every target of the project.
add_library(shopdesk_hygiene INTERFACE)
# qBittorrent's warning set (docs/coding.md says why each is there). Headers
# of other projects come in through imported targets or /usr/include, both
# searched as system headers, so they raise none of these.
target_compile_options(shopdesk_hygiene INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  -Wcast-qual -Wcast-align -Winvalid-pch -Woverloaded-virtual -Wold-style-cast -Wnon-virtual-dtor -pedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(shopdesk_hygiene INTERFACE -Wstrict-null-sentinel)
endif()
target_compile_definitions(shopdesk_hygiene INTERFACE _GLIBCXX_ASSERTIONS)
# Qt strings stay typed: no silent conversions between QString, const char*,
# QByteArray and QUrl (they pick the wrong encoding for Chinese text), and no
# signal/slot connection that narrows a number.
set(SHOPDESK_STRICT_STRINGS
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
target_compile_definitions(shopdesk_hygiene INTERFACE ${SHOPDESK_STRICT_STRINGS})
if(SHOPDESK_WERROR)
  target_compile_options(shopdesk_hygiene INTERFACE -Werror)
endif()
if(SHOPDESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SHOPDESK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# CMake 3.25 with Ninja does not rerun moc for a target when a header is added
# to it: the moc step depends only on the files it scanned last time. A header
# listing the target's sources, rewritten whenever the list changes and scanned
# by moc like the others, makes moc run again when a file is added or removed.
function(shopdesk_moc_follows_sources target)
  get_target_property(sources ${target} SOURCES)
  list(JOIN sources "\n// " text)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.h)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "// Sources of ${target}:\n// ${text}\n")
  target_sources(${target} PRIVATE ${list_file})
endfunction()

# Precompiled Qt headers for a Qt-heavy target: the Qt Core headers nearly
# every file includes, with WIDGETS those of the widget layer too, with GTEST
# GoogleTest's. The .gch files are cached by ccache as long as its sloppiness
# allows pch_defines and time_macros (scripts/build.sh sets it); GCC then
# reads the header through the precompiled file, which -fpch-preprocess
# lets ccache see. -DSHOPDESK_PCH=OFF builds without them (a file that
# lacks an include of its own then fails to compile).
function(shopdesk_qt_pch target)
  cmake_parse_arguments(P "WIDGETS;GTEST" "" "" ${ARGN})
  if(NOT SHOPDESK_PCH OR NOT TARGET ${target})
    return()
  endif()
  set(headers <QByteArray> <QDate> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QSet> <QString>
              <QStringList> <QVariant> <QVector> <memory> <string> <vector> <functional>)
  if(P_WIDGETS)
    list(APPEND headers <QAction> <QApplication> <QComboBox> <QDialog> <QHeaderView> <QKeyEvent> <QLabel>
                        <QLineEdit> <QPainter> <QPushButton> <QTimer> <QWidget>)
  endif()
  if(P_GTEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()
