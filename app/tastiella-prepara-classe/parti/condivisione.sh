# SPDX-License-Identifier: GPL-3.0-or-later
# Part of tastiella-prepara-classe, sourced by it in place, with its
# variables and helpers: not a program of its own.
# shellcheck shell=sh disable=SC2034,SC2154
#
# What to do on a share, where the server decides who may do what.
# On a share the server decides who may do what.
spiega_condivisione() {
  case $condivisione in
  smb) cat <<FINE
La cartella è su una condivisione SMB/CIFS ($tipo): proprietari e permessi li
decide il server, non questo computer, che non cambia nulla nella cartella.
Per la cartella protetta, su un server Samba con Linux:
 1. Sul server stesso, con gli stessi account e gruppi, si esegue questo
    comando sulla cartella che la condivisione esporta, per esempio:
      $NOME /srv/$GRUPPO --gruppo $GRUPPO --gruppo-docenti $GRUPPO_DOCENTI --alunni ... --docenti ...
 2. In /etc/samba/smb.conf del server, due condivisioni: la cartella intera
    per gli insegnanti e la sola cartella delle consegne per gli alunni
    (force group non serve: la cartella è set-group-ID; le impostazioni
    predefinite di Samba, lease compresi, vanno bene: una consegna è un file
    nuovo, non un'aggiunta a un file condiviso):
      [$GRUPPO]
         path = /srv/$GRUPPO
         valid users = @$GRUPPO_DOCENTI
         read only = no
         inherit acls = yes
         create mask = 0660
         directory mask = 2770
      [$GRUPPO-consegne]
         path = /srv/$GRUPPO/consegne
         valid users = @$GRUPPO
         read only = no
         browseable = no
         inherit acls = yes
         create mask = 0660
         directory mask = 0700
         case sensitive = yes
    (case sensitive: senza, per un nome che non c'è Samba cerca le altre
    maiuscole leggendo la cartella, che un alunno non può leggere, e il
    gioco si vede rifiutare ogni consegna)
    poi: testparm -s && smbcontrol smbd reload-config
 3. Sui computer degli insegnanti si monta //server/$GRUPPO in $CARTELLA;
    su quelli degli alunni //server/$GRUPPO-consegne in $CARTELLA/consegne.
    Ognuno deve entrare con il proprio account (montaggio multiuser con
    sec=krb5, o cifscreds): con un solo account per computer il server non
    distingue un alunno dall'altro.
FINE
    ;;
  nfs) cat <<FINE
La cartella è su NFS ($tipo): proprietari, permessi e ACL li applica il
server, non questo computer, che non cambia nulla nella cartella.
Sul server si esegue questo stesso comando sulla cartella esportata, per
esempio:
  $NOME /srv/$GRUPPO --gruppo $GRUPPO --gruppo-docenti $GRUPPO_DOCENTI --alunni ... --docenti ...
Gli account e i gruppi devono avere gli stessi numeri (UID, GID) sul server
e su ogni computer: qui il gruppo $GRUPPO è il numero $gid$( [ -z "${gid_docenti:-}" ] || echo ", $GRUPPO_DOCENTI il $gid_docenti").
Con sec=sys il server riceve al più 16 gruppi per account: se un account ne
ha di più, avviate rpc.mountd con --manage-gids sul server.
FINE
    ;;
  esac
}

# The open folder on a share or a disk without Unix permissions: advice
# for that kind of file system only. The check below then writes as a
# member of the class and says whether it could.
spiega_aperta_condivisa() {
  case $condivisione in
  smb) cat <<FINE
La cartella è su una condivisione SMB/CIFS ($tipo): gruppo e permessi si danno
nelle opzioni di montaggio, non qui. In /etc/fstab di ogni computer:
  //server/classe   $esistente   cifs   credentials=/etc/tastiella/credenziali,uid=0,gid=$gid,file_mode=0664,dir_mode=2775,_netdev   0  0
(nobrl non serve: il gioco non conta sui blocchi del server)
FINE
    ;;
  nfs) cat <<FINE
La cartella è su NFS ($tipo): gruppo e permessi li applica il server. Sul
server si esegue questo stesso comando sulla cartella esportata (gruppo
$GRUPPO, permessi 3775); sui computer basta il montaggio, con gli stessi
numeri di gruppo (qui $GRUPPO è il $gid).
FINE
    ;;
  sshfs) cat <<FINE
La cartella è montata con sshfs ($tipo): ogni file si scrive sul server come
l'account che ha montato la cartella, e gruppo e permessi di questo computer
non contano. Perché ogni account del laboratorio possa scriverci, la si monta
da root per tutti, per esempio in /etc/fstab:
  utente@server:/srv/tastiella/$GRUPPO   $esistente   fuse.sshfs   _netdev,allow_other,reconnect,ServerAliveInterval=15,IdentityFile=/root/.ssh/id_tastiella   0  0
(allow_other: senza, nessun altro account vede la cartella; default_permissions
no: i numeri degli account del server non sono quelli di qui). Sul server le
tabelle devono essere scrivibili da quell'account.
FINE
    ;;
  *) cat <<FINE
La cartella è su un disco senza permessi Unix ($tipo): proprietario e permessi
valgono per tutto il disco e si danno nelle opzioni di montaggio, per esempio
in /etc/fstab:
  UUID=...   $esistente   $tipo   uid=0,gid=$gid,umask=0002,nofail   0  0
FINE
    ;;
  esac
}

[ "$AZIONE" != nuovo-anno ] || nuovo_anno
