# Compiler hygiene shared by every target of the project.
add_library(shopdesk_hygiene INTERFACE)
target_compile_options(shopdesk_hygiene INTERFACE -Wall -Wextra -Wno-unused-parameter)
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
