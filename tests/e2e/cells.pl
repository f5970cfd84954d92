#!/usr/bin/perl
# Reads `tmux capture-pane -p -e` output and prints, for each line, the cells
# of columns FROM to TO as "char{fg,bg,flags}", so that colours can be
# compared column by column whatever escape sequences tmux chose.
#   cells.pl FROM TO
use strict;
use warnings;
use utf8;
binmode(STDIN, ':encoding(UTF-8)');
binmode(STDOUT, ':encoding(UTF-8)');
my ($from, $to) = @ARGV;
while (my $line = <STDIN>) {
  chomp $line;
  my %s = (fg => 'd', bg => 'd', flags => '');
  my @cells;
  while (length $line) {
    if ($line =~ s/^\e\[([0-9;:]*)m//) {
      my @p = split /[;:]/, ($1 eq '' ? '0' : $1);
      while (@p) {
        my $c = shift @p;
        if ($c == 0) { %s = (fg => 'd', bg => 'd', flags => '') }
        elsif ($c == 38 || $c == 48) {
          my $kind = shift @p // 5;
          my $v = $kind == 5 ? (shift @p // 0) : join('/', splice(@p, 0, 3));
          $s{$c == 38 ? 'fg' : 'bg'} = $v;
        }
        elsif ($c == 39) { $s{fg} = 'd' }
        elsif ($c == 49) { $s{bg} = 'd' }
        elsif ($c >= 30 && $c <= 37) { $s{fg} = $c - 30 }
        elsif ($c >= 40 && $c <= 47) { $s{bg} = $c - 40 }
        elsif ($c >= 90 && $c <= 97) { $s{fg} = $c - 90 + 8 }
        elsif ($c >= 100 && $c <= 107) { $s{bg} = $c - 100 + 8 }
        else { $s{flags} .= "$c," unless $s{flags} =~ /(^|,)$c,/ }
      }
    } elsif ($line =~ s/^\e[^m]*m?//) {
    } else {
      my $ch = substr($line, 0, 1, '');
      push @cells, "$ch\{$s{fg},$s{bg},$s{flags}\}";
    }
  }
  push @cells, " {d,d,}" while @cells < $to;
  print join('', @cells[$from - 1 .. $to - 1]), "\n";
}
