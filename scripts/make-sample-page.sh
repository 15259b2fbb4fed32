#!/bin/sh
# Draws the colour sample page the program opens on first start (letter, 200 dpi, JPEG):
# dark text on white and on mid-tone panels, so it shows what a colour page looks like on a
# black-and-white fax as well. Needs GraphicsMagick and the DejaVu fonts.
set -eu
out="${1:-$(dirname "$0")/../resources/shell/program/color broadcast sample.jpg}"
fonts=/usr/share/fonts/truetype/dejavu
regular="$fonts/DejaVuSans.ttf"
bold="$fonts/DejaVuSans-Bold.ttf"
gm convert -size 1700x2200 xc:white \
  -fill '#1f3f7a' -draw 'rectangle 0,0 1699,60' \
  -font "$bold" -pointsize 40 -fill '#14285a' -draw "text 200,250 'Quillon Sendwell'" \
  -font "$regular" -pointsize 14 -fill '#333333' -draw "text 200,330 'Fax broadcasting for the office: one document,'" \
  -draw "text 200,380 'thousands of recipients, every fax modem at once.'" \
  -fill '#c0392b' -draw 'rectangle 200,430 1500,446' \
  -fill '#9cc2ec' -draw 'roundrectangle 200,520 1500,900 30,30' \
  -font "$bold" -pointsize 16 -fill '#10203c' -draw "text 250,600 'What a broadcast does for you'" \
  -font "$regular" -pointsize 13 -fill '#000000' \
  -draw "text 250,670 '-  sends through every free fax modem at the same time'" \
  -draw "text 250,725 '-  retries busy numbers and keeps to your time windows'" \
  -draw "text 250,780 '-  leaves out everyone on your do-not-fax lists'" \
  -draw "text 250,835 '-  puts a personal header and cover page on every fax'" \
  -fill '#f8c888' -draw 'roundrectangle 200,960 840,1320 30,30' \
  -font "$bold" -pointsize 15 -fill '#3a1e00' -draw "text 240,1040 'Logs and statistics'" \
  -font "$regular" -pointsize 12 -fill '#1a0f00' \
  -draw "text 240,1100 'Every result is written down:'" \
  -draw "text 240,1145 'sent, busy, no answer, retried.'" \
  -draw "text 240,1190 'Broadcasts survive a restart'" \
  -draw "text 240,1235 'and resume where they were.'" \
  -fill '#27ae60' -draw 'circle 1170,1190 1170,980' \
  -fill white -draw 'circle 1170,1190 1170,1040' \
  -font "$regular" -pointsize 11 -fill '#333333' -draw "text 960,1470 'A circle stays round at every'" \
  -draw "text 960,1505 'fax resolution.'" \
  -font "$regular" -pointsize 13 -fill '#222222' \
  -draw "text 200,1700 'To send your own document, open it with File > Open File to Fax,'" \
  -draw "text 200,1750 'then choose Fax > Schedule/Send Broadcast. Colour pages go out'" \
  -draw "text 200,1800 'in colour to colour fax machines, and in clear black and white'" \
  -draw "text 200,1850 'to every other.'" \
  -fill '#1f3f7a' -draw 'rectangle 0,2140 1699,2199' \
  -density 200x200 -units PixelsPerInch -quality 90 "$out"
