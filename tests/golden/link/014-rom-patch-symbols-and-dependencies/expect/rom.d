hacked.rom rom.sym: link.s hack.s game.rom

link.s:

hack.s:

game.rom:
