src/prog src/_FileInformation.txt: src/prog.s mac/macros.s src/inc.s \
  src/data.bin

src/prog.s:

mac/macros.s:

src/inc.s:

src/data.bin:
