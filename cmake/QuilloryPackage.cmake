# Install rules for the programs and the Debian package built from them with
# `cpack -G DEB`. The libraries are static, so the programs are all there is
# to install besides the desktop data (data/).

install(TARGETS quillory quillory-agent quillory-mcp quillory-render
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillory)
set(CPACK_PACKAGE_VENDOR "The Quillory developers")
set(CPACK_PACKAGE_CONTACT "The Quillory developers <hello@quillory.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "diagram editor for people and AI agents")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quillory.com/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# CPack puts the summary line above this text.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quillory draws box-and-arrow diagrams on a canvas while AI agents on the\n"
  "same machine drive the same open editor over a loopback channel. The\n"
  "package has the editor, the agent client quillory-agent, the MCP server\n"
  "quillory-mcp and the headless renderer quillory-render, which also makes\n"
  "the file manager's thumbnails of diagram files.")
# The libraries the programs link, worked out from the binaries; the font is
# loaded by name at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-inter, fonts-noto-core, fonts-noto-cjk, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
