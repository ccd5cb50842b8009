# Windows: the program, its licence, and the zip and installer that `cpack` makes from them.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
