-- Statements the client sends, as it assembles them, one per line.
-- A line "=> rows" after a statement gives the rows it must return (a|b;c|d).
-- Session: login, users, groups, passwords
select * from AppUser where uCode = 'SYS'
select * from AppUser
select gName from AppUserGroup
select max(ID) from AppUser
select gName from AppUser where ID=1
select count(*) from AppGroupMenu where gName = '管理员组' and mName not in (select mName from AppGroupMenu where gName = '管理员组')
=> 0
select count(*) from AppAction where mName in (select mName from AppGroupMenu where gname = '管理员组') and mName+aName not in (select mName+aName from AppGroupAction where gname = '管理员组') and mName+aName not in (select mName+aName from appaction where mname in (select mname from appgroupMenu where gname='管理员组') and mName+aName not in (select mName+aName from AppGroupAction where gName='管理员组'))
=> 0
update AppUser set uPassword = 'it''s'where uCode = 'SYS'
select uPassword from AppUser where uCode = 'sys'
=> it's
-- Account registry (the server keeps it in its own database)
insert into Act_UJSys(AccountNo,AccountName) values('002','测试帐套')
-- Shared SQL services
 select  ItemType from Pub_ItemType where TypeName = '食品'
 select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =1 and RQ <= #2008-05-03#  and CKID = 1  
 select TypeName from Pub_Project  where ParentCode = (select ItemType from Pub_Project where TypeName='计量单位')
Select MaxNo from MaxBillNo where TableName='CS200805'
INSERT into MaxBillNo(TableName,MaxNo) VALUES ('CS200805',2)
update MaxBillNo set MaxNo = 3 where TableName = 'CS200805'
Select MaxNo from MaxBillNo where TableName='cs200805'
=> 3
-- reference check HP
 select count(*) from CGSH where hpid = 1 union  select count(*) from XSKD where hpid = 1 union  select count(*) from KCPD where hpid = 1
 select count(*) from HP where hplbid = 1
 select count(*) from XSKDZB where khid = 1 union  select count(*) from XSTHZB where khid = 1
 select count(*) from CGSHZB where ckid = 1 union  select count(*) from LLZB where ckid = 1 union  select count(*) from KCPDZB where ckid = 1 union  select count(*) from CKDBZB where DCCID = 1 union  select count(*) from CKDBZB where DRCID = 1
 select count(*) from CGSHZB where gysid = 1 union  select count(*) from CGTHZB where gysid = 1
 select count(*) from CK where F1 = 1 union  select count(*) from AppUserGroup where gMemo = '1' union  select count(*) from YG where bmid = 1
 select count(*) from AppUser where gName = '管理员组'
select DJBH from CGDDZB where ID = 1
-- Main window, rights, settings, log
select Top 1 ID from CK 
 select top 1 fAuditNum,fCompanyName,fIsAutoAlarm,fIsAudit  from CompanyInfo 
select * from Sys_GroupFuncRight where UserGroupNo = '管理员组'
 select FuncItems from Sys_GroupFuncRight  where UserGroupNo = '管理员组' and ObjectName = 'mnuCgsh'
 select top 1 bmid  from AppUserGroup where gName='管理员组'
 select ID, ParentCode,MC  from bm
 select id from bm 
 select * from CK 
 SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID
 SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID where C.ID in (1,2)
select XM from YG  order by XM 
select XM from YG where bmid in(1,2) order by XM
select * from CK where F1 in (1,2)
select F.FuncNodeNo,F.FuncNodeName,F.PrevNodeNo,F.ObjectType,F.ObjectName,U.UserGroupNo,U.FuncItems from Sys_FuncTree_pos F left outer join (select * from Sys_GroupFuncRight where CompanyCode='SD' and UserGroupNo='管理员组') U on F.FuncNodeNo=U.FuncNodeNo order by F.FuncNodeNo
select FuncItemNo,FuncItemName,PrevItemNo,FuncItemDesc from Sys_FuncItem where ObjectType='Bill'
delete from Sys_GroupFuncRight where CompanyCode='SD' and UserGroupNo='测试组'
insert into Sys_GroupFuncRight values('SD','测试组','0101','mnuCgsh','Insert,Delete,Auditing1','2008-05-03')
 select count(*) from Inv_ItemList
delete from Sys_FuncItem where Indexno like '04%' 
insert into  Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) Values('Bill','041','Auditing2','二审')
delete From AppLog where RQ <= #2008-05-03#
-- Registers, editors, lookups, trees
select * from CK
select iif(isnull(max(ID)), 1, max(ID)+1) from Ck where ID > 0
select MC from Gys where  MC= 'x'
select MC from KH where  MC= 'x'
select VIPCardID from VIP where  VIPCardID= 'x'
select MC from CK where  MC= 'x'
 select *,QMJE-YXJE as aSJJE  from GYS  where not ZT  and BH like '%1%' and MC like 'a%' order by BH
select *,iif(SRL,'收入类','支出类') as aSRL from SRZCLB  where 1=1 and  BH like '1%' order by BH
select ItemType from pub_ItemType where 1=1 and ItemType =  5 
select ID from BM where 1=1 and ID =  5 
select TypeName from pub_Project where 1=1 and TypeName =  '个' 
select Max(ItemType)+1 from pub_Project
select H.*, (select top 1 0 from HP ) as Tmp, (select sum(JCS) from HPKC where HPID=H.ID) as aZKCL, '是' as aZT, '折扣' as aHPSX, L.TypeName as aHPLBMC from HP H Left outer join Pub_ItemType L on H.HPLBID=L.ItemType   order by H.BH
select MC from HPLB where ID = 1
select BH from HP where  BH= '0001'
select H.*, 0  as Tmp, 10.12 as aZKCL, iif(H.ZT,'是','否') as aZT, '折扣' as aHPSX,  L.TypeName as aHPLBMC  from HP H Left outer join Pub_ItemType L on H.HPLBID=L.ItemType where 1=1  and H.BH like '%0%' and  (L.ItemType= 1 or L.ItemType In( select ItemType from Pub_ItemType where ParentCode=1)) and H.IsMaterial =true  and H.IsProduct =true  and H.ZT = true  order by H.BH 
 select mc,sum(flag*sl) as qty From Inv_ItemList a,  CK C  where 1=1  and  a.CKID=C.ID   and hpid =1 and RQ <= #2008-05-03#  group by mc 
 select mc,sum(flag*sl) as qty From Inv_ItemList a, (select * from CK where F1 in (1,2)) C where 1=1  and  a.CKID=C.ID   and hpid =1 and RQ <= #2008-05-03#  group by mc 
select * from HP where BH = '0001'
select sum(QCS), sum(JCS) from HPKC where HPID=1
select K.*,D.MC as aDQMC, K.QMJE-K.YXJE as aSJJE from KH K left outer join DQ D on K.DQID=D.ID where not K.ZT order by K.BH
select K.*,D.MC as aDQMC, K.QMJE-K.YXJE as aSJJE from KH K left outer join DQ D on K.DQID=D.ID where K.ZT order by K.BH
select K.*,D.MC as aDQMC, K.QMJE-K.YXJE as aSJJE from KH K left outer join DQ D on K.DQID=D.ID  order by K.BH
select *,QMJE-YXJE as aSJJE from GYS where not ZT order by BH
select *,QMJE-YXJE as aSJJE from GYS where ZT order by BH
select *,QMJE-YXJE as aSJJE from GYS  order by BH
select * from VIP where not IsClose order by VIPCardID
select * from VIP where IsClose order by VIPCardID
select * from VIP  order by VIPCardID
select * from KH where ID = 1
select MC from DQ where ID = 1
select QMJE, QMJE-YXJE as aSJJE from KH where ID=1
select QMJE, QMJE-YXJE as aSJJE from GYS where ID=1
select iif(isnull(max(ID)), 1, max(ID)+1) as picid from YG_Pict
=> 1
select  *, '现金类'  as aYHL  from ZH order by MC
 select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y, BM C  where   Y.BMID = C.ID   order by BH 
 select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y, BM C  where   Y.BMID = C.ID and Not Y.LZ  order by BH 
 select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y, BM C  where   Y.BMID = C.ID and Y.LZ  order by BH 
 SELECT A.MC  AS ParentName, C.*  FROM   BM C  LEFT JOIN  BM  A ON C.ParentCode=A.ID
 select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y,( SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID where C.ID in (1,2)) C where   Y.BMID = C.ID   order by BH 
 select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y,( SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID where C.ID in (1,2)) C where   Y.BMID = C.ID and Not Y.LZ  order by BH 
 select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y,( SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID where C.ID in (1,2)) C where   Y.BMID = C.ID and Y.LZ  order by BH 
 SELECT A.MC  AS ParentName, C.*  FROM  ( SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID where C.ID in (1,2)) C LEFT JOIN  BM  A ON C.ParentCode=A.ID
 select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y,BM C where   Y.BMID = C.ID  and C.ID In(1,2 )  order by BH 
delete from YG_Pict where  ygid=1
select MC from BM where ID = 1
select MC from YGLB where ID = 1
select * from Yg_Pict where ygid =1
select XM from YG order by BH
select XM from YG where BH = '001'
select * from HPKC where CKID = 1 and (QCS <> 0 or JCS <> 0)
select * from HPLB
select * from CK
-- Bills: a purchase receipt with two lines, audited and posted below
insert into CGSHZB(ID,DJBH,RQ,GYSID,CKID,SFKFSID,ZHID,CGLX,FPLX,JE,XFJE,uFlag,CZY) values(200805001,'CS2008050001',#2008-05-03#,1,1,1,1,1,2,142,142,1,'SYS')
insert into CGSH(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values(200805001,1,#2008-05-03#,1,1,10,2.5,0,'CS2008050001')
insert into CGSH(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values(200805001,2,#2008-05-03#,1,2,5,20.1,17,'CS2008050001')
SELECT BH,PM,GG from Hp order by BH
SELECT BH,PM,GG from Hp  where 1=1  and ZT = True and IsProduct=True  order by BH
SELECT BH,PM,GG from Hp where 1=1 and ZT = True   order by BH
SELECT BH,PM,GG from Hp where 1=1 and ZT = True and IsMaterial=True  order by BH
 Delete FROM CGSH  where ZBID= 200805099
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1)  select D.RQ,'CS',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.GYSID,M.YWY,M.CKID,M.CGLX    from CGSHZB M,CGSH D     where M.ID=D.ZBID   and M.DJBH='CS2008050001'
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1)  select D.RQ,'CT',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.GYSID,M.YWY,M.CKID,M.THLX from CGTHZB M,CGTH D     where M.ID=D.ZBID   and M.DJBH='CT2008050001'
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1)  select D.RQ,'XS',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.KHID,M.YWY,M.CKID,M.XSLX from XSKDZB M,XSKD D     where M.ID=D.ZBID   and M.DJBH='XS2008050001'
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1)  select D.RQ,'XT',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.KHID,M.YWY,M.CKID,M.THLX from XSTHZB M,XSTH D     where M.ID=D.ZBID   and M.DJBH='XT2008050001'
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,Employee,CKID)  select D.RQ,'LL',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.JSR,M.CKID    from LLZB M,LL D     where M.ID=D.ZBID   and M.DJBH='LL2008050001'
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,Employee,CKID)  select D.RQ,'TL',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.JSR,M.CKID    from TLZB M,TL D     where M.ID=D.ZBID   and M.DJBH='TL2008050001'
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID)  select D.RQ,'KCPD',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.CKID    from KCPDZB M,KCPD D     where M.ID=D.ZBID   and M.DJBH='PD2008050001' and (D.SL) <> 0
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID)  select D.RQ,'KCPD',1,M.DJBH,D.HPID,D.HH,D.SL-D.F1,D.DJ,D.SL*D.DJ,M.CKID    from KCPDZB M,KCPD D     where M.ID=D.ZBID   and M.DJBH='PD2008050001' and (D.SL-D.F1) <> 0
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID)  select D.RQ,'CJ',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.CKID    from CPJCZB M,CPJC D     where M.ID=D.ZBID   and M.DJBH='CJ2008050001'
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID)  select D.RQ,'ckdb',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.DRCID    from CKDBZB M,CKDB D     where M.ID=D.ZBID   and M.DJBH='DB2008050001'
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID)  select D.RQ,'ckdb',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.DCCID    from CKDBZB M,CKDB D     where M.ID=D.ZBID   and M.DJBH='DB2008050001'
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID)  select D.RQ,'QB',iif(L.RKL,1, -1),M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.CKID    from QTKCBDZB M,QTKCBD D, QTKCBDLX L , M inner join D on M.ID=D.ZBID,  M inner join L on M.QTKCBDLXID = L.ID  where M.DJBH='QB2008050001'
 Delete from Inv_Itemlist where DJBH='CS2008050001'
-- audited again
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1)  select D.RQ,'CS',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.GYSID,M.YWY,M.CKID,M.CGLX    from CGSHZB M,CGSH D     where M.ID=D.ZBID   and M.DJBH='CS2008050001'
select BillType, Flag, HPID, SL, JE, CustVendID from Inv_ItemList where DJBH = 'cs2008050001' order by HH
=> CS|1|1|10|25|1;CS|1|2|5|100.5|1
select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID  order by Z.DJBH
select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.RQ between #2008-01-01# and #2008-12-31# order by Z.DJBH
select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.RQ between #2008-01-01# and #2008-12-31# and uFlag <>1 order by Z.DJBH
select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.RQ between #2008-01-01# and #2008-12-31# and uFlag=1 order by Z.DJBH
select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID  and uFlag=1 order by Z.DJBH
select Z.*, C.MC as aCKMC from LLZB Z, CK C, Z inner join C on Z.CKID = C.ID  and Z.CZY = 'll' order by Z.DJBH
select Z.*, C.MC as aCKMC from KCPDZB Z, CK C, Z inner join C on Z.CKID = C.ID  and Z.CZY = 'KCPD' order by Z.DJBH
select Z.*, C.MC as aCKMC from TLZB Z, CK C, Z inner join C on Z.CKID = C.ID  order by Z.DJBH
select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z,CK DC,CK DR, Z inner join DC on Z.DCCID = DC.ID, Z inner join DR on Z.DRCID = DR.ID   and DBtype='ckdb'order by Z.DJBH
 select Z.*, iif(XSLX=1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE,  switch(XSLX=1,'现款', XSLX=2,'挂帐') as aXSLX,  switch(FPLX=1,'收据', FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX,  K.BH as aKHBH, K.MC as aKHMC,  C.MC as aCKMC,  V.VIPName,  S.MC as aSFKFSMC, H.MC as aZHMC  from LSKDZB Z,KH K,CK C, SFKFS S, ZH H,VIP V,  Z left join K on Z.KHID = K.ID,  Z left join V on Z.VIPID=V.ID,  Z left join C on Z.CKID = C.ID,  Z left join S on Z.SFKFSID = S.ID,  Z left join H on Z.ZHID = H.ID   order by Z.DJBH
select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from FYKZZB Z, SFKFS S, ZH H, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID  order by Z.DJBH
select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from QTSRZB Z, SFKFS S, ZH H, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID  order by Z.DJBH
select Z.*, C.MC as aCKMC from LLZB Z, CK C, Z inner join C on Z.CKID = C.ID where Z.RQ between #2008-01-01# and #2008-12-31# and Z.CZY = 'll' order by Z.DJBH
select Z.*, C.MC as aCKMC from KCPDZB Z, CK C, Z inner join C on Z.CKID = C.ID where Z.RQ between #2008-01-01# and #2008-12-31# and Z.CZY = 'KCPD' order by Z.DJBH
select Z.*, C.MC as aCKMC from TLZB Z, CK C, Z inner join C on Z.CKID = C.ID where Z.RQ between #2008-01-01# and #2008-12-31# order by Z.DJBH
select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z,CK DC,CK DR, Z inner join DC on Z.DCCID = DC.ID, Z inner join DR on Z.DRCID = DR.ID where Z.RQ between #2008-01-01# and #2008-12-31#  and DBtype='ckdb'order by Z.DJBH
 select Z.*, iif(XSLX=1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE,  switch(XSLX=1,'现款', XSLX=2,'挂帐') as aXSLX,  switch(FPLX=1,'收据', FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX,  K.BH as aKHBH, K.MC as aKHMC,  C.MC as aCKMC,  V.VIPName,  S.MC as aSFKFSMC, H.MC as aZHMC  from LSKDZB Z,KH K,CK C, SFKFS S, ZH H,VIP V,  Z left join K on Z.KHID = K.ID,  Z left join V on Z.VIPID=V.ID,  Z left join C on Z.CKID = C.ID,  Z left join S on Z.SFKFSID = S.ID,  Z left join H on Z.ZHID = H.ID where Z.RQ between #2008-01-01# and #2008-12-31#  order by Z.DJBH
select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from FYKZZB Z, SFKFS S, ZH H, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.RQ between #2008-01-01# and #2008-12-31# order by Z.DJBH
select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from QTSRZB Z, SFKFS S, ZH H, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.RQ between #2008-01-01# and #2008-12-31# order by Z.DJBH
 Delete FROM  LSKD  where DJBH= 'PS2008050001'
 Delete FROM  Inv_ItemList  where DJBH= 'PS2008050001'
 select Z.ID, Z.DJBH, Z.RQ, Z.JE, Z.YWY as JSR  from CGDDZB  z where 1=1  and Z.GYSID = 1 and Z.uFlag = 1  order by Z.DJBH
 select M.*, c.HaverefSL, H.BH as aBH, H.PM as aPM,  H.DW as aDW, H.GG as aGG  FROM ( CGDD  as M LEFT JOIN HP  H ON M.HPID=H.ID )   LEFT JOIN (select SRCNO,SRCSEQ,sum(SL) as HaverefSL from CGSH group by SRCNO,SRCSEQ) C    on  (C.SRCNO=M.DJBH and C.SRCSEQ=M.HH)  where M.ZBID in (1,2) and (c.HaverefSL is null or (M.SL-c.HaverefSL)>0) 
 select Z.ID, Z.DJBH, Z.RQ, Z.JE, Z.JSR  from CGSHZB  z where 1=1  and Z.GYSID = 1 and Z.uFlag = 1  order by Z.DJBH
 select M.*, c.HaverefSL, H.BH as aBH, H.PM as aPM,  H.DW as aDW, H.GG as aGG  FROM ( CGSH  as M LEFT JOIN HP  H ON M.HPID=H.ID )   LEFT JOIN (select SRCNO,SRCSEQ,sum(SL) as HaverefSL from CGTH group by SRCNO,SRCSEQ) C    on  (C.SRCNO=M.DJBH and C.SRCSEQ=M.HH)  where M.ZBID in (1,2) and (c.HaverefSL is null or (M.SL-c.HaverefSL)>0) 
 select Z.ID, Z.DJBH, Z.RQ, Z.JE, Z.JSR  from XSKDZB  z where 1=1  and Z.KHID = 1 and Z.uFlag = 1  order by Z.DJBH
 select M.*, c.HaverefSL, H.BH as aBH, H.PM as aPM,  H.DW as aDW, H.GG as aGG  FROM ( XSKD  as M LEFT JOIN HP  H ON M.HPID=H.ID )   LEFT JOIN (select SRCNO,SRCSEQ,sum(SL) as HaverefSL from XSTH group by SRCNO,SRCSEQ) C    on  (C.SRCNO=M.DJBH and C.SRCSEQ=M.HH)  where M.ZBID in (1,2) and (c.HaverefSL is null or (M.SL-c.HaverefSL)>0) 
select DJBH from CGDDZB where ID = 0
select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG from CGSH M, HP H, M inner join H on M.HPID=H.ID where ZBID = 1  order by M.HH
select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG from CGTH M, HP H, M inner join H on M.HPID=H.ID where ZBID = 1  order by M.HH
select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG from XSKD M, HP H, M inner join H on M.HPID=H.ID where ZBID = 1  order by M.HH
select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG from XSTH M, HP H, M inner join H on M.HPID=H.ID where ZBID = 1  order by M.HH
select JJJ from HP  where ID = 1
 select Z.*,V.VIPName,K.BH as aKHBH, K.MC as aKHMC,C.MC as aCKMC  from LSKDZB Z,KH K,CK C,VIP V, Z left join K on Z.KHID = K.ID,  Z left join V on Z.VIPID=V.ID,  Z left outer join C on Z.CKID = C.ID  where Z.ID=0 order by Z.DJBH  
 select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG  from LSKD M, HP H, M inner join H on M.HPID=H.ID  where ZBID = 0 order by M.HH
 select ID,BH,PM,GG,DW,JJ,JJJ,JQJ from hp where bh='0001'
 select ID,RQ,YWY,JE  from LSKDZB Z where Z.BillType='1' order by Z.DJBH  
 insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1)  select D.RQ,'PS',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.KHID,M.YWY,M.CKID,M.XSLX from LSKDZB M,LSKD D     where M.ID=D.ZBID   and M.DJBH='PS2008050001'
update THGC set DJ = 2.5 where ZBID = 1 and HPID = 1
-- Opening a bill by type
select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aKHBH, K.MC as aKHMC from XSDDZB Z, KH K, Z inner join K on Z.KHID = K.ID where Z.ID = 200805001
select Z.*, iif(XSLX=1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE, switch(XSLX=1,'现款', XSLX=2,'挂帐') as aXSLX, switch(FPLX=1,'收据', FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from XSKDZB Z,KH K,CK C, SFKFS S, ZH H, Z inner join K on Z.KHID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = 200805001
select Z.*, switch(THLX=1,'退现款给客户', THLX=2,'退款转入客户预收款') as aTHLX, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC,S.MC as aSFKFSMC, H.MC as aZHMC from XSTHZB Z,KH K,CK C,SFKFS S,ZH H, Z inner join K on Z.KHID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = 200805001
select Z.*, switch(FKLX=1,'应收款', FKLX=2,'预收款') as aFKLX, K.BH as aKHBH, K.MC as aKHMC, S.MC as aSFKFSMC, H.MC as aZHMC from XSSKZB Z, KH K, SFKFS S, ZH H, Z inner join K on Z.KHID = K.ID, Z inner join S on Z.SFKFSID = S.ID, Z inner join H on Z.ZHID = H.ID where Z.ID = 200805001
select Z.DJBH, Z.RQ, Z.JE as ZJE, M.JE as BCJE from XSSKZB Z,XSSK M where Z.ID=M.ZBID and M.JE <> 0 and M.DDID = 200805001
select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aGYSBH, K.MC as aGYSMC from CGDDZB Z, GYS K, Z inner join K on Z.GYSID = K.ID where Z.ID = 200805001
select Z.*, iif(CGLX=1, JE, YFJE) as YFJE1, JE - YFJE1 as MFJE, switch(CGLX=1,'现款', CGLX=2,'挂帐') as aCGLX, switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = 200805001
select Z.*, switch(THLX=1,'供应商退现款', THLX=2,'退款转入预付款') as aTHLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGTHZB Z, GYS K, CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = 200805001
select Z.*, switch(FKLX=1,'应付款', FKLX=2,'预付款') as aFKLX, K.BH as aGYSBH, K.MC as aGYSMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGFKZB Z, GYS K, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join S on Z.SFKFSID = S.ID, Z inner join H on Z.ZHID = H.ID where Z.ID = 200805001
select Z.DJBH, Z.RQ, Z.JE as ZJE, M.JE as BCJE from CGFKZB Z, CGFK M where Z.ID=M.ZBID and M.JE <> 0 and M.DDID = 200805001
select Z.*, C.MC as aCKMC from LLZB Z, CK C, Z inner join C on Z.CKID = C.ID where Z.ID = 200805001
select Z.*, C.MC as aCKMC from TLZB Z, CK C, Z inner join C on Z.CKID = C.ID where Z.ID = 200805001
select Z.*, C.MC as aCKMC from CPJCZB Z, CK C, Z inner join C on Z.CKID = C.ID where Z.ID = 200805001
select Z.*, C.MC as aCKMC from KCPDZB Z, CK C, Z inner join C on Z.CKID = C.ID where Z.ID = 200805001
select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z,CK DC,CK DR, Z inner join DC on Z.DCCID = DC.ID, Z inner join DR on Z.DRCID = DR.ID where Z.ID = 200805001
select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC, iif(L.RKL,'入库类(增加库存)', '出库类(减少库存)') as aCRLX, iif(L.THBZ,'需要', '不需要') as aTH from QTKCBDZB Z, CK C, QTKCBDLX L, Z inner join C on Z.CKID = C.ID, Z inner join L on Z.QTKCBDLXID = L.ID where Z.ID = 200805001
select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from FYKZZB Z, SFKFS S, ZH H, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = 200805001
select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from QTSRZB Z, SFKFS S, ZH H, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = 200805001
-- Money bills
select M.*, L.BH as aBH, L.MC as aMC from FYKZ M, SRZCLB L, M inner join L on M.SRZCLBID=L.ID where ZBID = 1 order by M.HH
select M.*, L.BH as aBH, L.MC as aMC from QTSR M, SRZCLB L, M inner join L on M.SRZCLBID=L.ID where ZBID = 1 order by M.HH
select * from SRZCLB where  BH = '101'
select * from SRZCLB where 1=1 and BH = '101'
 select M.* from CGFK M  where M.ZBID = 1 order by M.HH
 select M.* from XSSK M  where M.ZBID = 1 order by M.HH
select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC from YHCKQK Z, ZH ZC, ZH ZR, Z left join ZC on Z.ZCZHID = ZC.ID, Z left join ZR on Z.ZRZHID = ZR.ID where Z.ID = 1
-- Report filters
select MC from BM C  order by MC
select MC from( SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID where C.ID in (1,2)) C order by MC
select MC from  CK C  order by MC 
select MC from (select * from CK where F1 in (1,2)) C order by MC 
select PM from HP order by PM
 select TypeName from Pub_ItemType order by TypeName 
select MC from GYS  order by MC
select VIPCardID from VIP order by VIPCardID
select VIPName from VIP order by VIPName
select MC from CK order by MC
-- Stock ledger totals
select * from (select H.ID, H.BH, H.PM, H.GG,H.DW, iif(isnull(J.QCJCSL), 0, J.QCJCSL) as SLA, iif(isnull(J.QCJCJE), 0, J.QCJCJE) as JEA, iif(isnull(J.BQSRSL), 0, J.BQSRSL) as SLB, iif(isnull(J.BQSRJE), 0, J.BQSRJE) as JEB, iif(isnull(J.BQFCSL), 0, J.BQFCSL) as SLC, iif(isnull(J.BQFCJE), 0, J.BQFCJE) as JEC, iif(isnull(J.SLD), 0, J.SLD) as SLD, iif(isnull(J.JED), 0, J.JED) as JED from  HP  as H, ( select HPID,  sum(iif(RQ < #2008-01-01#, SL * Flag  , 0)) as QCJCSL,  sum(iif(RQ < #2008-01-01#, SL * DJ * Flag  , 0)) as QCJCJE,  sum(iif(M.Flag = 1 and RQ >= #2008-01-01#, SL  , 0)) as BQSRSL,  sum(iif(M.Flag = 1 and RQ >= #2008-01-01#, SL * DJ  , 0)) as BQSRJE,  sum(iif(M.Flag = -1 and RQ >= #2008-01-01#, SL  , 0)) as BQFCSL,  sum(iif(M.Flag = -1 and RQ >= #2008-01-01#, SL * DJ, 0)) as BQFCJE,  sum( SL * Flag ) as SLD ,  sum( SL * DJ * Flag ) as JED   from Inv_ItemList  M , HP A,Pub_ItemType L, CK C  where M.HPID=A.ID and M.CKID=C.ID and A.HPLBID=L.ItemType and  RQ <= #2008-12-31#      group by HPID ) J, H left join J on H.ID = J.HPID) H where SLA <> 0 or SLB <> 0 or SLC <> 0 or SLD <> 0 order by H.PM
=> 1|101001|可口可乐|330ml|罐|0|0|10|25|0|0|10|25;2|101002|雪碧|330ml|罐|0|0|5|100.5|0|0|5|100.5
 select M.DJBH as ZBID, M.RQ, M.DJBH, M.DJ, A.PM,A.GG, A.DW, switch(BillType='CS','采购收货',BillType='CT','采购退货',          BillType='XS','销售出库',BillType='XT','销售退货',BillType='CKDB',        '仓库调拨',BillType='KCPD','盘亏盘盈',BillType='KCTZ','库存调整',BillType='LL','领料',        BillType='TL','退料',BillType='CJ','产品进仓',BillType='QB','库存变动') as LX,  switch(flag=1,SL,Flag=-1,0) as SLA,switch(flag=1,JE,Flag=-1,0) as JEA,  switch(flag=1,0,Flag=-1,SL) as SLB,switch(flag=1,0,Flag=-1,JE) as JEB from Inv_ItemList  M , HP A,Pub_ItemType L, CK C  where M.HPID=A.ID and M.CKID=C.ID and A.HPLBID=L.ItemType and RQ >= #2008-01-01#  and  RQ <= #2008-12-31#  order by M.RQ,A.PM 
=> CS2008050001|2008-05-03|CS2008050001|2.5|可口可乐|330ml|罐|采购收货|10|25|0|0;CS2008050001|2008-05-03|CS2008050001|20.1|雪碧|330ml|罐|采购收货|5|100.5|0|0
select * from (select H.ID, H.BH, H.PM, H.GG,H.DW, iif(isnull(J.QCJCSL), 0, J.QCJCSL) as SLA, iif(isnull(J.QCJCJE), 0, J.QCJCJE) as JEA, iif(isnull(J.BQSRSL), 0, J.BQSRSL) as SLB, iif(isnull(J.BQSRJE), 0, J.BQSRJE) as JEB, iif(isnull(J.BQFCSL), 0, J.BQFCSL) as SLC, iif(isnull(J.BQFCJE), 0, J.BQFCJE) as JEC, iif(isnull(J.SLD), 0, J.SLD) as SLD, iif(isnull(J.JED), 0, J.JED) as JED from  HP  as H, ( select HPID,  sum(iif(RQ < #2008-01-01#, SL * Flag  , 0)) as QCJCSL,  sum(iif(RQ < #2008-01-01#, SL * DJ * Flag  , 0)) as QCJCJE,  sum(iif(M.Flag = 1 and RQ >= #2008-01-01#, SL  , 0)) as BQSRSL,  sum(iif(M.Flag = 1 and RQ >= #2008-01-01#, SL * DJ  , 0)) as BQSRJE,  sum(iif(M.Flag = -1 and RQ >= #2008-01-01#, SL  , 0)) as BQFCSL,  sum(iif(M.Flag = -1 and RQ >= #2008-01-01#, SL * DJ, 0)) as BQFCJE,  sum( SL * Flag ) as SLD ,  sum( SL * DJ * Flag ) as JED   from Inv_ItemList  M , HP A,Pub_ItemType L, CK C  where M.HPID=A.ID and M.CKID=C.ID and A.HPLBID=L.ItemType and  RQ <= #2008-12-31#    and C.MC ='主仓库' and A.PM ='可乐' and  (L.ItemType= 1 or L.ItemType In( select ItemType from Pub_ItemType where ParentCode=1))   group by HPID ) J, H left join J on H.ID = J.HPID) H where SLA <> 0 or SLB <> 0 or SLC <> 0 or SLD <> 0 order by H.PM
 select M.DJBH as ZBID, M.RQ, M.DJBH, M.DJ, A.PM,A.GG, A.DW, switch(BillType='CS','采购收货',BillType='CT','采购退货',          BillType='XS','销售出库',BillType='XT','销售退货',BillType='CKDB',        '仓库调拨',BillType='KCPD','盘亏盘盈',BillType='KCTZ','库存调整',BillType='LL','领料',        BillType='TL','退料',BillType='CJ','产品进仓',BillType='QB','库存变动') as LX,  switch(flag=1,SL,Flag=-1,0) as SLA,switch(flag=1,JE,Flag=-1,0) as JEA,  switch(flag=1,0,Flag=-1,SL) as SLB,switch(flag=1,0,Flag=-1,JE) as JEB from Inv_ItemList  M , HP A,Pub_ItemType L, CK C  where M.HPID=A.ID and M.CKID=C.ID and A.HPLBID=L.ItemType and RQ >= #2008-01-01#  and  RQ <= #2008-12-31#  and C.MC ='主仓库' and A.PM ='可乐' and  (L.ItemType= 1 or L.ItemType In( select ItemType from Pub_ItemType where ParentCode=1)) order by M.RQ,A.PM 
select * from (select H.ID, H.BH, H.PM, H.GG,H.DW, iif(isnull(J.QCJCSL), 0, J.QCJCSL) as SLA, iif(isnull(J.QCJCJE), 0, J.QCJCJE) as JEA, iif(isnull(J.BQSRSL), 0, J.BQSRSL) as SLB, iif(isnull(J.BQSRJE), 0, J.BQSRJE) as JEB, iif(isnull(J.BQFCSL), 0, J.BQFCSL) as SLC, iif(isnull(J.BQFCJE), 0, J.BQFCJE) as JEC, iif(isnull(J.SLD), 0, J.SLD) as SLD, iif(isnull(J.JED), 0, J.JED) as JED from  HP  as H, ( select HPID,  sum(iif(RQ < #2008-01-01#, SL * Flag  , 0)) as QCJCSL,  sum(iif(RQ < #2008-01-01#, SL * DJ * Flag  , 0)) as QCJCJE,  sum(iif(M.Flag = 1 and RQ >= #2008-01-01#, SL  , 0)) as BQSRSL,  sum(iif(M.Flag = 1 and RQ >= #2008-01-01#, SL * DJ  , 0)) as BQSRJE,  sum(iif(M.Flag = -1 and RQ >= #2008-01-01#, SL  , 0)) as BQFCSL,  sum(iif(M.Flag = -1 and RQ >= #2008-01-01#, SL * DJ, 0)) as BQFCJE,  sum( SL * Flag ) as SLD ,  sum( SL * DJ * Flag ) as JED   from Inv_ItemList  M , HP A,Pub_ItemType L,(select * from CK where F1 in (1,2)) C where M.HPID=A.ID and M.CKID=C.ID and A.HPLBID=L.ItemType and  RQ <= #2008-12-31#      group by HPID ) J, H left join J on H.ID = J.HPID) H where SLA <> 0 or SLB <> 0 or SLC <> 0 or SLD <> 0 order by H.PM
 select M.DJBH as ZBID, M.RQ, M.DJBH, M.DJ, A.PM,A.GG, A.DW, switch(BillType='CS','采购收货',BillType='CT','采购退货',          BillType='XS','销售出库',BillType='XT','销售退货',BillType='CKDB',        '仓库调拨',BillType='KCPD','盘亏盘盈',BillType='KCTZ','库存调整',BillType='LL','领料',        BillType='TL','退料',BillType='CJ','产品进仓',BillType='QB','库存变动') as LX,  switch(flag=1,SL,Flag=-1,0) as SLA,switch(flag=1,JE,Flag=-1,0) as JEA,  switch(flag=1,0,Flag=-1,SL) as SLB,switch(flag=1,0,Flag=-1,JE) as JEB from Inv_ItemList  M , HP A,Pub_ItemType L,(select * from CK where F1 in (1,2)) C where M.HPID=A.ID and M.CKID=C.ID and A.HPLBID=L.ItemType and RQ >= #2008-01-01#  and  RQ <= #2008-12-31#  order by M.RQ,A.PM 
select * from (select H.ID, H.BH, H.PM, H.GG,H.DW, iif(isnull(J.QCJCSL), 0, J.QCJCSL) as SLA, iif(isnull(J.QCJCJE), 0, J.QCJCJE) as JEA, iif(isnull(J.BQSRSL), 0, J.BQSRSL) as SLB, iif(isnull(J.BQSRJE), 0, J.BQSRJE) as JEB, iif(isnull(J.BQFCSL), 0, J.BQFCSL) as SLC, iif(isnull(J.BQFCJE), 0, J.BQFCJE) as JEC, iif(isnull(J.SLD), 0, J.SLD) as SLD, iif(isnull(J.JED), 0, J.JED) as JED from  HP  as H, ( select HPID,  sum(iif(RQ < #2008-01-01#, SL * Flag  , 0)) as QCJCSL,  sum(iif(RQ < #2008-01-01#, SL * DJ * Flag  , 0)) as QCJCJE,  sum(iif(M.Flag = 1 and RQ >= #2008-01-01#, SL  , 0)) as BQSRSL,  sum(iif(M.Flag = 1 and RQ >= #2008-01-01#, SL * DJ  , 0)) as BQSRJE,  sum(iif(M.Flag = -1 and RQ >= #2008-01-01#, SL  , 0)) as BQFCSL,  sum(iif(M.Flag = -1 and RQ >= #2008-01-01#, SL * DJ, 0)) as BQFCJE,  sum( SL * Flag ) as SLD ,  sum( SL * DJ * Flag ) as JED   from Inv_ItemList  M , HP A,Pub_ItemType L,(select * from CK where F1 in (1,2)) C where M.HPID=A.ID and M.CKID=C.ID and A.HPLBID=L.ItemType and  RQ <= #2008-12-31#    and C.MC ='主仓库' and A.PM ='可乐' and  (L.ItemType= 1 or L.ItemType In( select ItemType from Pub_ItemType where ParentCode=1))   group by HPID ) J, H left join J on H.ID = J.HPID) H where SLA <> 0 or SLB <> 0 or SLC <> 0 or SLD <> 0 order by H.PM
 select M.DJBH as ZBID, M.RQ, M.DJBH, M.DJ, A.PM,A.GG, A.DW, switch(BillType='CS','采购收货',BillType='CT','采购退货',          BillType='XS','销售出库',BillType='XT','销售退货',BillType='CKDB',        '仓库调拨',BillType='KCPD','盘亏盘盈',BillType='KCTZ','库存调整',BillType='LL','领料',        BillType='TL','退料',BillType='CJ','产品进仓',BillType='QB','库存变动') as LX,  switch(flag=1,SL,Flag=-1,0) as SLA,switch(flag=1,JE,Flag=-1,0) as JEA,  switch(flag=1,0,Flag=-1,SL) as SLB,switch(flag=1,0,Flag=-1,JE) as JEB from Inv_ItemList  M , HP A,Pub_ItemType L,(select * from CK where F1 in (1,2)) C where M.HPID=A.ID and M.CKID=C.ID and A.HPLBID=L.ItemType and RQ >= #2008-01-01#  and  RQ <= #2008-12-31#  and C.MC ='主仓库' and A.PM ='可乐' and  (L.ItemType= 1 or L.ItemType In( select ItemType from Pub_ItemType where ParentCode=1)) order by M.RQ,A.PM 
  select a.BH ,a.PM  ,a.GG ,a.DW , XX  ,B.Qty ,SX    from hp a , (select hpid,sum(SL*Flag) as Qty from Inv_Itemlist group by hpid ) as  b      where a.id=b.hpid    and (B.Qty >XX or B.Qty <SX) 
  select a.BH ,a.PM  ,a.GG ,a.DW , XX  ,B.Qty ,SX    from hp a , (select hpid,sum(SL*Flag) as Qty from Inv_Itemlist group by hpid ) as  b      where a.id=b.hpid    and (B.Qty >XX or B.Qty <SX)  and a.PM ='可乐'
-- Purchase detail and summary (the detail rounds each line, the summary sums unrounded)
 select M.LX, M.ZBID, M.RQ, M.DJBH as DH, K.BH AS ABH, K.MC,H.BH,H.PM,M.SL1 as SL, M.DJ, M.NSL,  val(format(M.SL1 * M.DJ, '0.00')) as JEA,  val(format(M.SL1 * M.DJ * M.NSL / 100, '0.00')) as JEB,  JEA + JEB as JEC  from ( select * from ( select iif(Z.CGLX=1, '现金采购', '挂帐采购') as LX,  M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, M.SL as SL1, M.DJ, M.NSL  from CGSHZB Z, CGSH M, GYS K, HP H, Pub_ItemType L  where Z.ID = M.ZBID and K.ID = Z.GYSID and H.ID = M.HPID and L.ItemType = H.HPLBID and  uFlag=1 and M.RQ between  #2008-01-01# and #2008-12-31#  ) m  union all  select * from ( select '采购退货' as LX,  M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, -M.SL as SL1, M.DJ, M.NSL  from CGTHZB Z, CGTH M, GYS K, HP H, Pub_ItemType L  where Z.ID = M.ZBID and K.ID = Z.GYSID and H.ID = M.HPID and L.ItemType = H.HPLBID and  uFlag=1 and M.RQ between  #2008-01-01# and #2008-12-31#   ) m ) M, GYS K ,HP H where K.ID = M.GYSID and H.ID = M.HPID order by M.RQ, M.DJBH 
=> 现金采购|200805001|2008-05-03|CS2008050001|G001|华联食品批发|101001|可口可乐|10|2.5|0|25|0|25;现金采购|200805001|2008-05-03|CS2008050001|G001|华联食品批发|101002|雪碧|5|20.1|17|100.5|17.09|117.59
 select  H.BH, H.PM, H.GG,H.DW, B.SL, B.JEA, B.JEB, B.JEC  from HP H, ( select M.HPID,  sum(M.SL1) as SL,  sum(M.SL1 * M.DJ) as JEA,  sum(M.SL1 * M.DJ * M.NSL / 100) as JEB,  JEA + JEB as JEC  from ( select * from ( select iif(Z.CGLX=1, '现金采购', '挂帐采购') as LX,  M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, M.SL as SL1, M.DJ, M.NSL  from CGSHZB Z, CGSH M, GYS K, HP H, Pub_ItemType L  where Z.ID = M.ZBID and K.ID = Z.GYSID and H.ID = M.HPID and L.ItemType = H.HPLBID and  uFlag=1 and M.RQ between  #2008-01-01# and #2008-12-31#  ) m  union all  select * from ( select '采购退货' as LX,  M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, -M.SL as SL1, M.DJ, M.NSL  from CGTHZB Z, CGTH M, GYS K, HP H, Pub_ItemType L  where Z.ID = M.ZBID and K.ID = Z.GYSID and H.ID = M.HPID and L.ItemType = H.HPLBID and  uFlag=1 and M.RQ between  #2008-01-01# and #2008-12-31#   ) m ) M  group by M.HPID) as B  where H.ID = B.HPID  order by H.PM
=> 101001|可口可乐|330ml|罐|10|25|0|25;101002|雪碧|330ml|罐|5|100.5|17.085|117.585
 select M.LX, M.ZBID, M.RQ, M.DJBH as DH, K.BH AS ABH, K.MC,H.BH,H.PM,M.SL1 as SL, M.DJ, M.NSL,  val(format(M.SL1 * M.DJ, '0.00')) as JEA,  val(format(M.SL1 * M.DJ * M.NSL / 100, '0.00')) as JEB,  JEA + JEB as JEC  from ( select * from ( select iif(Z.CGLX=1, '现金采购', '挂帐采购') as LX,  M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, M.SL as SL1, M.DJ, M.NSL  from CGSHZB Z, CGSH M, GYS K, HP H, Pub_ItemType L  where Z.ID = M.ZBID and K.ID = Z.GYSID and H.ID = M.HPID and L.ItemType = H.HPLBID and  uFlag=1 and M.RQ between  #2008-01-01# and #2008-12-31#  and K.MC ='供应商' and H.PM ='可乐' ) m  union all  select * from ( select '采购退货' as LX,  M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, -M.SL as SL1, M.DJ, M.NSL  from CGTHZB Z, CGTH M, GYS K, HP H, Pub_ItemType L  where Z.ID = M.ZBID and K.ID = Z.GYSID and H.ID = M.HPID and L.ItemType = H.HPLBID and  uFlag=1 and M.RQ between  #2008-01-01# and #2008-12-31#   and K.MC ='供应商' and H.PM ='可乐' ) m ) M, GYS K ,HP H where K.ID = M.GYSID and H.ID = M.HPID order by M.RQ, M.DJBH 
 select  H.BH, H.PM, H.GG,H.DW, B.SL, B.JEA, B.JEB, B.JEC  from HP H, ( select M.HPID,  sum(M.SL1) as SL,  sum(M.SL1 * M.DJ) as JEA,  sum(M.SL1 * M.DJ * M.NSL / 100) as JEB,  JEA + JEB as JEC  from ( select * from ( select iif(Z.CGLX=1, '现金采购', '挂帐采购') as LX,  M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, M.SL as SL1, M.DJ, M.NSL  from CGSHZB Z, CGSH M, GYS K, HP H, Pub_ItemType L  where Z.ID = M.ZBID and K.ID = Z.GYSID and H.ID = M.HPID and L.ItemType = H.HPLBID and  uFlag=1 and M.RQ between  #2008-01-01# and #2008-12-31#  and K.MC ='供应商' and H.PM ='可乐' ) m  union all  select * from ( select '采购退货' as LX,  M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, -M.SL as SL1, M.DJ, M.NSL  from CGTHZB Z, CGTH M, GYS K, HP H, Pub_ItemType L  where Z.ID = M.ZBID and K.ID = Z.GYSID and H.ID = M.HPID and L.ItemType = H.HPLBID and  uFlag=1 and M.RQ between  #2008-01-01# and #2008-12-31#   and K.MC ='供应商' and H.PM ='可乐' ) m ) M  group by M.HPID) as B  where H.ID = B.HPID  order by H.PM
-- Sales gross profit, members
 select RQ,  sum(SL) as SL,  sum(XSJE) as XSJE,  sum(CBJE) as CBJE,  sum(XSMLJE) as XSMLJE  from ( select M.RQ, M.SL, M.DJ*M.SL*NSL as XSJE , H.JJ*M.SL as CBJE , (XSJE-CBJE) as XSMLJE from LSKD M, HP H ,CK CK ,Pub_ItemType L  where  H.ID = M.HPID  and M.CKID=CK.ID  and H.HPLBID=L.ItemType  and M.RQ between  #2008-01-01# and #2008-12-31#) M  group by RQ  order  by RQ
 select  M.DJBH as DH,M.HH,M.ZBID,Z.RQ,CK.MC as CK,H.BH,H.PM,H.GG,M.SL,M.DJ,M.NSL,  M.DJ*M.SL  as cJE, H.JJ as CBDJ, M.DJ*M.SL  as XSJE,  H.JJ*M.SL  as CBJE,  (XSJE-CBJE) as XSMLJE from LSKDZB Z, LSKD M, HP H ,CK CK,Pub_ItemType L  where Z.ID = M.ZBID and H.ID = M.HPID  and Z.CKID=CK.ID  and H.HPLBID=L.ItemType  and M.RQ between  #2008-01-01# and #2008-12-31# order by Z.RQ,Z.DJBH,M.HH
 select RQ,  sum(SL) as SL,  sum(XSJE) as XSJE,  sum(CBJE) as CBJE,  sum(XSMLJE) as XSMLJE  from ( select M.RQ, M.SL, M.DJ*M.SL*NSL as XSJE , H.JJ*M.SL as CBJE , (XSJE-CBJE) as XSMLJE from LSKD M, HP H ,CK CK ,Pub_ItemType L  where  H.ID = M.HPID  and M.CKID=CK.ID  and H.HPLBID=L.ItemType  and M.RQ between  #2008-01-01# and #2008-12-31# and CK.MC ='主仓库' and H.PM ='可乐' and L.TypeName ='食品') M  group by RQ  order  by RQ
 select  M.DJBH as DH,M.HH,M.ZBID,Z.RQ,CK.MC as CK,H.BH,H.PM,H.GG,M.SL,M.DJ,M.NSL,  M.DJ*M.SL  as cJE, H.JJ as CBDJ, M.DJ*M.SL  as XSJE,  H.JJ*M.SL  as CBJE,  (XSJE-CBJE) as XSMLJE from LSKDZB Z, LSKD M, HP H ,CK CK,Pub_ItemType L  where Z.ID = M.ZBID and H.ID = M.HPID  and Z.CKID=CK.ID  and H.HPLBID=L.ItemType  and M.RQ between  #2008-01-01# and #2008-12-31# and CK.MC ='主仓库' and H.PM ='可乐' and L.TypeName ='食品' order by Z.RQ,Z.DJBH,M.HH
 select  M.DJBH as DH,M.HH,M.ZBID,Z.RQ,CK.MC as CK,H.BH,H.PM,H.GG,M.SL,M.DJ,M.NSL, P.VIPCardID,P.VIPName, M.DJ*M.SL  as cJE, H.JJ as CBDJ, M.DJ*M.SL  as XSJE,  H.JJ*M.SL  as CBJE,  (XSJE-CBJE) as XSMLJE from LSKDZB Z, LSKD M, HP H ,CK CK,Pub_ItemType L,VIP P , Z left join M on Z.ID = M.ZBID, Z left join P on Z.VIPID = P.ID, M left join H on H.ID = M.HPID, Z left join CK on Z.CKID=CK.ID, H left join L on  H.HPLBID=L.ItemType where M.RQ between  #2008-01-01# and #2008-12-31# and P.VIPCardID <>''   order by Z.RQ,Z.DJBH,M.HH
 select  M.DJBH as DH,M.HH,M.ZBID,Z.RQ,CK.MC as CK,H.BH,H.PM,H.GG,M.SL,M.DJ,M.NSL, P.VIPCardID,P.VIPName, M.DJ*M.SL  as cJE, H.JJ as CBDJ, M.DJ*M.SL  as XSJE,  H.JJ*M.SL  as CBJE,  (XSJE-CBJE) as XSMLJE from LSKDZB Z, LSKD M, HP H ,CK CK,Pub_ItemType L,VIP P , Z left join M on Z.ID = M.ZBID, Z left join P on Z.VIPID = P.ID, M left join H on H.ID = M.HPID, Z left join CK on Z.CKID=CK.ID, H left join L on  H.HPLBID=L.ItemType where M.RQ between  #2008-01-01# and #2008-12-31# and P.VIPCardID <>''   and P.VIPCardID ='0001' order by Z.RQ,Z.DJBH,M.HH
-- Monthly analysis scratch table: dropped (errors ignored) and created again
 create table rpt_Static_Month(keyid int ,Qty1 float,Amount1 float,Qty2 float,Amount2 float,Qty3 float,Amount3 float,Qty4 float,Amount4 float,Qty5 float,Amount5 float,Qty6 float,Amount6 float,Qty7 float,Amount7 float,Qty8 float,Amount8 float,Qty9 float,Amount9 float,Qty10 float,Amount10 float,Qty11 float,Amount11 float,Qty12 float,Amount12 float,AllQty float,AllAmount float )
drop table rpt_Static_Month
 create table rpt_Static_Month(keyid int ,Qty1 float,Amount1 float,Qty2 float,Amount2 float,Qty3 float,Amount3 float,Qty4 float,Amount4 float,Qty5 float,Amount5 float,Qty6 float,Amount6 float,Qty7 float,Amount7 float,Qty8 float,Amount8 float,Qty9 float,Amount9 float,Qty10 float,Amount10 float,Qty11 float,Amount11 float,Qty12 float,Amount12 float,AllQty float,AllAmount float )
 SELECT  hpid as keyid , Month(rq) as sMonth, sum(sl) as qty,sum(sl*dj) as amount  FROM ( select b.* from cgshzb  a , cgsh b,  CK C  where a.CKID = C.ID and a.id=b.zbid and a.uflag =1) where Year(rq) = 2008 group by  hpid , Month(rq)
 SELECT  hpid as keyid , Month(rq) as sMonth, sum(sl) as qty,sum(sl*dj) as amount  FROM ( select b.* from cgshzb  a , cgsh b, (select * from CK where F1 in (1,2)) C where a.CKID = C.ID and a.id=b.zbid and a.uflag =1) where Year(rq) = 2008 group by  hpid , Month(rq)
 insert into rpt_Static_Month (keyid,Qty5,Amount5) values (1,10,25.5)
 update rpt_Static_Month  set  Qty6 =2,  Amount6 =5 where keyid =1
 update  rpt_Static_Month   set AllAmount =iif(isnull(Amount1),0,Amount1)+iif(isnull(Amount2),0,Amount2)+iif(isnull(Amount3),0,Amount3)+iif(isnull(Amount4),0,Amount4)+iif(isnull(Amount5),0,Amount5)+iif(isnull(Amount6),0,Amount6)+iif(isnull(Amount7),0,Amount7)+iif(isnull(Amount8),0,Amount8)+iif(isnull(Amount9),0,Amount9)+iif(isnull(Amount10),0,Amount10)+iif(isnull(Amount11),0,Amount11)+iif(isnull(Amount12),0,Amount12)
 select pm as keyid,a.*  from rpt_Static_Month a left join hp b on a.keyid=b.id order by pm
select keyid, Qty5, AllAmount from rpt_Static_Month
=> 1|10|30.5
-- Cash ledgers and reports
select MC, YHZH, QCJE from ZH where ID = 1
select M.ID, M.RQ, M.LX, M.DJBH, M.JEA, M.JEB, M.JYJE from (select '采购收货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, XFJE as JEB, JE as JYJE from CGSHZB where uFlag = 1 and XFJE <> 0 and RQ between #2008-01-01# and #2008-12-31# and ZHID = 1 union all select '采购付款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, FKJE as JEB, JE as JYJE from CGFKZB where uFlag = 1 and RQ between #2008-01-01# and #2008-12-31# and ZHID = 1 union all select '采购退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, -XFJE as JEB, JE as JYJE from CGTHZB where  uFlag=1 and XFJE <> 0 and RQ between #2008-01-01# and #2008-12-31# and ZHID = 1 union all select '销售出库' as LX, ZHID,SFKFSID, RQ, ID, DJBH, XSJE as JEA, 0.000 as JEB, JE as JYJE  from XSKDZB where  uFlag = 1 and XSJE <> 0 and RQ between #2008-01-01# and #2008-12-31# and ZHID = 1 union all select '销售收款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, FKJE as JEA, 0.000 as JEB, JE as JYJE  from XSSKZB where   uFlag = 1 and RQ between #2008-01-01# and #2008-12-31# and ZHID = 1 union all select '销售退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, -XSJE as JEA, 0.000 as JEB, JE as JYJE  from XSTHZB where  uFlag = 1 and XSJE <> 0 and RQ between #2008-01-01# and #2008-12-31# and ZHID = 1 union all select '费用开支' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, JE as JEB, JE as JYJE from FYKZZB   where  uFlag = 1 and RQ between #2008-01-01# and #2008-12-31# and ZHID = 1 union all select '其它收入' as LX, ZHID,SFKFSID, RQ, ID, DJBH, JE as JEA, 0.000 as JEB, JE as JYJE from QTSRZB where  uFlag = 1 and RQ between #2008-01-01# and #2008-12-31# and ZHID = 1 union all select '帐户转入' as LX, ZRZHID as ZHID,0 as SFKFSID, RQ, ID, '' as DJBH, JE as JEA, 0.000 as JEB, JE as JYJE  from YHCKQK where RQ between #2008-01-01# and #2008-12-31# and ZRZHID = 1 union all select '帐户转出' as LX, ZCZHID as ZHID,0 as SFKFSID, RQ, ID, '' as DJBH, 0.000 as JEA, JE as JEB, JE as JYJE from YHCKQK where RQ between #2008-01-01# and #2008-12-31# and ZCZHID = 1) as M order by M.RQ, M.DJBH
select sum(JEA - JEB) as QCYE from (select '采购收货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, XFJE as JEB, JE as JYJE from CGSHZB where uFlag = 1 and XFJE <> 0 and RQ <= #2007-12-31# and ZHID = 1 union all select '采购付款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, FKJE as JEB, JE as JYJE from CGFKZB where uFlag = 1 and RQ <= #2007-12-31# and ZHID = 1 union all select '采购退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, -XFJE as JEB, JE as JYJE from CGTHZB where  uFlag=1 and XFJE <> 0 and RQ <= #2007-12-31# and ZHID = 1 union all select '销售出库' as LX, ZHID,SFKFSID, RQ, ID, DJBH, XSJE as JEA, 0.000 as JEB, JE as JYJE  from XSKDZB where  uFlag = 1 and XSJE <> 0 and RQ <= #2007-12-31# and ZHID = 1 union all select '销售收款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, FKJE as JEA, 0.000 as JEB, JE as JYJE  from XSSKZB where   uFlag = 1 and RQ <= #2007-12-31# and ZHID = 1 union all select '销售退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, -XSJE as JEA, 0.000 as JEB, JE as JYJE  from XSTHZB where  uFlag = 1 and XSJE <> 0 and RQ <= #2007-12-31# and ZHID = 1 union all select '费用开支' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, JE as JEB, JE as JYJE from FYKZZB   where  uFlag = 1 and RQ <= #2007-12-31# and ZHID = 1 union all select '其它收入' as LX, ZHID,SFKFSID, RQ, ID, DJBH, JE as JEA, 0.000 as JEB, JE as JYJE from QTSRZB where  uFlag = 1 and RQ <= #2007-12-31# and ZHID = 1 union all select '帐户转入' as LX, ZRZHID as ZHID,0 as SFKFSID, RQ, ID, '' as DJBH, JE as JEA, 0.000 as JEB, JE as JYJE  from YHCKQK where RQ <= #2007-12-31# and ZRZHID = 1 union all select '帐户转出' as LX, ZCZHID as ZHID,0 as SFKFSID, RQ, ID, '' as DJBH, 0.000 as JEA, JE as JEB, JE as JYJE from YHCKQK where RQ <= #2007-12-31# and ZCZHID = 1) M
select BH, MC from SRZCLB where ID = 1
select M.LX, M.ZBID, M.RQ, M.DJBH, M.JEA, M.JEB from ( select '费用开支' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, M.SRZCLBID,  M.JE as JEA, 0.00000 as JEB  from FYKZZB Z, FYKZ M  where M.ZBID = Z.ID and uFlag= 1 and Z.RQ between #2008-01-01# and #2008-12-31# and M.SRZCLBID = 1  union all select '其它收入' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, M.SRZCLBID, 0.00000 as JEA, M.JE as JEB from QTSRZB Z, QTSR M where M.ZBID = Z.ID and uFlag=1 and Z.RQ between #2008-01-01# and #2008-12-31# and M.SRZCLBID = 1) as M order by M.RQ, M.DJBH
-- account totals: JEC sums the movement column JEB, not the item named JEB before it
select * from (select Z.ID, Z.MC, Z.YHZH, Z.QCJE + J.QCJE as JEA, J.JEB, J.JEC, JEA + JEB - JEC as JED from ZH Z, (select ZHID, sum(iif(RQ < #2008-01-01#, JEA - JEB, 0)) as QCJE_1, iif(isnull(QCJE_1), 0, QCJE_1) as QCJE, sum(iif(RQ >= #2008-01-01#, JEA, 0)) as JEB_1, iif(isnull(JEB_1), 0, JEB_1) as JEB, sum(iif(RQ >= #2008-01-01#, JEB, 0)) as JEC_1, iif(isnull(JEC_1), 0, JEC_1) as JEC from (select '采购收货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, XFJE as JEB, JE as JYJE from CGSHZB where uFlag = 1 and XFJE <> 0 and RQ <= #2008-12-31# union all select '采购付款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, FKJE as JEB, JE as JYJE from CGFKZB where uFlag = 1 and RQ <= #2008-12-31# union all select '采购退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, -XFJE as JEB, JE as JYJE from CGTHZB where  uFlag=1 and XFJE <> 0 and RQ <= #2008-12-31# union all select '销售出库' as LX, ZHID,SFKFSID, RQ, ID, DJBH, XSJE as JEA, 0.000 as JEB, JE as JYJE  from XSKDZB where  uFlag = 1 and XSJE <> 0 and RQ <= #2008-12-31# union all select '销售收款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, FKJE as JEA, 0.000 as JEB, JE as JYJE  from XSSKZB where   uFlag = 1 and RQ <= #2008-12-31# union all select '销售退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, -XSJE as JEA, 0.000 as JEB, JE as JYJE  from XSTHZB where  uFlag = 1 and XSJE <> 0 and RQ <= #2008-12-31# union all select '费用开支' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, JE as JEB, JE as JYJE from FYKZZB   where  uFlag = 1 and RQ <= #2008-12-31# union all select '其它收入' as LX, ZHID,SFKFSID, RQ, ID, DJBH, JE as JEA, 0.000 as JEB, JE as JYJE from QTSRZB where  uFlag = 1 and RQ <= #2008-12-31# union all select '帐户转入' as LX, ZRZHID as ZHID,0 as SFKFSID, RQ, ID, '' as DJBH, JE as JEA, 0.000 as JEB, JE as JYJE  from YHCKQK where RQ <= #2008-12-31# union all select '帐户转出' as LX, ZCZHID as ZHID,0 as SFKFSID, RQ, ID, '' as DJBH, 0.000 as JEA, JE as JEB, JE as JYJE from YHCKQK where RQ <= #2008-12-31#) M group by ZHID) J, Z left join J on Z.ID = J.ZHID) B where JEA <> 0 or JEB <> 0 or JEC <> 0 or JED <> 0 order by ID
=> 1|现金||0|0|142|-142
 select  M.LX, M.ZHID, M.RQ, M.ID, M.DJBH as DH, M.JEA, M.JEB,K.MC as ZHMC,S.MC as SFKFSMC  from  (select '采购收货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, XFJE as JEB, JE as JYJE from CGSHZB where uFlag = 1 and XFJE <> 0 and RQ between #2008-01-01# and #2008-12-31# union all select '采购付款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, FKJE as JEB, JE as JYJE from CGFKZB where uFlag = 1 and RQ between #2008-01-01# and #2008-12-31# union all select '采购退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, -XFJE as JEB, JE as JYJE from CGTHZB where  uFlag=1 and XFJE <> 0 and RQ between #2008-01-01# and #2008-12-31# union all select '销售出库' as LX, ZHID,SFKFSID, RQ, ID, DJBH, XSJE as JEA, 0.000 as JEB, JE as JYJE  from XSKDZB where  uFlag = 1 and XSJE <> 0 and RQ between #2008-01-01# and #2008-12-31# union all select '销售收款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, FKJE as JEA, 0.000 as JEB, JE as JYJE  from XSSKZB where   uFlag = 1 and RQ between #2008-01-01# and #2008-12-31# union all select '销售退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, -XSJE as JEA, 0.000 as JEB, JE as JYJE  from XSTHZB where  uFlag = 1 and XSJE <> 0 and RQ between #2008-01-01# and #2008-12-31# union all select '费用开支' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, JE as JEB, JE as JYJE from FYKZZB   where  uFlag = 1 and RQ between #2008-01-01# and #2008-12-31# union all select '其它收入' as LX, ZHID,SFKFSID, RQ, ID, DJBH, JE as JEA, 0.000 as JEB, JE as JYJE from QTSRZB where  uFlag = 1 and RQ between #2008-01-01# and #2008-12-31# union all select '帐户转入' as LX, ZRZHID as ZHID,0 as SFKFSID, RQ, ID, '' as DJBH, JE as JEA, 0.000 as JEB, JE as JYJE  from YHCKQK where RQ between #2008-01-01# and #2008-12-31# union all select '帐户转出' as LX, ZCZHID as ZHID,0 as SFKFSID, RQ, ID, '' as DJBH, 0.000 as JEA, JE as JEB, JE as JYJE from YHCKQK where RQ between #2008-01-01# and #2008-12-31#) M , ZH K, SFKFS S, M left join K on M.ZHID=K.ID , M left join  S on M.SFKFSID=S.ID order by K.MC,M.RQ,M.LX
select L.ID, L.BH, L.MC, B.JEA1 as JEA, B.JEB1 as JEB from SRZCLB L, (select M.SRZCLBID, sum(M.JEA) as JEA1, sum(M.JEB) as JEB1 from ( select '费用开支' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, M.SRZCLBID,  M.JE as JEA, 0.00000 as JEB  from FYKZZB Z, FYKZ M  where M.ZBID = Z.ID and uFlag= 1 and Z.RQ between #2008-01-01# and #2008-12-31#  union all select '其它收入' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, M.SRZCLBID, 0.00000 as JEA, M.JE as JEB from QTSRZB Z, QTSR M where M.ZBID = Z.ID and uFlag=1 and Z.RQ between #2008-01-01# and #2008-12-31#) M group by M.SRZCLBID) as B where L.ID = B.SRZCLBID order by L.BH
select MC from SRZCLB order by MC 
select ID from SRZCLB where MC = '办公费'
 select M.LX, M.ZBID, M.RQ, M.DJBH, M.JEA, M.JEB  from ( select '费用开支' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, M.SRZCLBID,  M.JE as JEA, 0.00000 as JEB  from FYKZZB Z, FYKZ M  where M.ZBID = Z.ID and uFlag= 1 and Z.RQ between #2008-01-01# and #2008-12-31#  union all select '其它收入' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, M.SRZCLBID, 0.00000 as JEA, M.JE as JEB from QTSRZB Z, QTSR M where M.ZBID = Z.ID and uFlag=1 and Z.RQ between #2008-01-01# and #2008-12-31#) as M  order by M.RQ, M.DJBH
-- Register export as insert statements, read back
insert into CK(MC,XH,ID,WZ,BZ,F1,S1,S2,F2) Values('备用仓',2,9,Null,'it''s',1,null,null,null) 
select MC, WZ, BZ from CK where ID = 9
=> 备用仓|NULL|it's
-- Spreadsheet import
select Code,Name,DataType from ExportCompTable where Type = 'HP' and ZRSystem ='ERP' order by OrderIndex
Delete  from HPLB
 Insert Into HPLB(id,MC,BZ) values(1,'饮料','it''s')
select * from HPLB
=> 1|饮料|it's
 Insert Into HP(id,BH,PM,JJ)  Values(1001,'9001','可乐',2.5)
 Insert Into HP(BH,PM,JJ)  Values('9002','雪碧',3)
select PM, JJ / 2 from HP where BH in ('9001', '9002') order by BH
=> 可乐|1.25;雪碧|1.5
